On Error Resume Next
x = 1 / 0
Print Err.Number, Err.Description
Err.Clear
Print Err.Number
y = "a" * 2
Print Err.Number, Err.Source
