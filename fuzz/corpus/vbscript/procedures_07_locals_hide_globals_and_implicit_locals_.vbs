x = "global"
Sub Test()
  Dim x
  x = "local"
  y = "implicit"
End Sub
Test
Print x, IsEmpty(y)
