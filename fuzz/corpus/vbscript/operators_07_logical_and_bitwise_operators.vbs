Print True And False, True Or False, True Xor True, Not True
Print 12 And 10, 12 Or 10, 12 Xor 10, Not 0
Print True Eqv False, False Imp False, True Imp False
