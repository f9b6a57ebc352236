Sub Bump(v)
  v = v * 10
End Sub
n = 2
Bump (n)
Print n
Call Bump(n)
Print n
Bump n
Print n
