i = 0
Do While i < 3
  i = i + 1
Loop
Print i
Do
  i = i - 1
Loop Until i = 0
Print i
Do Until i >= 2
  i = i + 1
Loop
Print i
Do
  i = i + 10
Loop While i < 30
Print i
