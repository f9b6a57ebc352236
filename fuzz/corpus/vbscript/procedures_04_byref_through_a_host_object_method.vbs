n = 21
Twice n
Print n
