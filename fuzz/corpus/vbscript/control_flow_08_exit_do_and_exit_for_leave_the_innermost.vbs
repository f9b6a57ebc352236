For i = 1 To 3
  For j = 1 To 10
    If j = 2 Then Exit For
    Print i & "." & j
  Next
Next
n = 0
Do
  n = n + 1
  If n = 4 Then Exit Do
Loop
Print n
