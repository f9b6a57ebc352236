On Error Resume Next
x = Eval("1 / 0")
Print Err.Number
On Error GoTo 0
x = Eval("1 +")
