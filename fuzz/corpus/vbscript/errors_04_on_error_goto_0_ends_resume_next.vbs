On Error Resume Next
x = CInt("zz")
Print Err.Number
On Error GoTo 0
Print Err.Number
x = CInt("zz")
