x = 3
If x = 3 Then Print "a" : Print "b" Else Print "c"
If x = 4 Then Print "d" Else Print "e" : Print "f"
If x > 1 Then If x > 2 Then Print "nested"
