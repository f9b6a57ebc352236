n = Null
Print IsNull(n + 1), IsNull(n = n), IsNull(-n), n & "x"
Print IsNull(n And True), n And False, n Or True
If n = 1 Then Print "eq" Else Print "not eq"
