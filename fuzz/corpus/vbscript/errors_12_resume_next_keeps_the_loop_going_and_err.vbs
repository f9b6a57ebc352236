On Error Resume Next
count = 0
For i = -2 To 2
  x = 10 / i
  If Err.Number = 0 Then count = count + 1
Next
Print count, Err.Number
y = 1
Print Err.Number
