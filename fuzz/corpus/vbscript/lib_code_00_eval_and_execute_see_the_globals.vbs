Dim g
g = 5
Print Eval("g * 2"), Eval("1 = 1")
Execute "g = g + 1"
ExecuteGlobal "Function Times2(x) : Times2 = x * 2 : End Function"
Print g, Times2(21)
