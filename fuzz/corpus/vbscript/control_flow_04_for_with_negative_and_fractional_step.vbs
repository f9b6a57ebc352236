For i = 5 To 1 Step -2
  Print i
Next
For d = 0 To 1 Step 0.25
  s = s & d & ";"
Next
Print s
For k = 3 To 1
  Print "never"
Next
Print k
