Sub Change(a, ByVal b, ByRef c)
  a = a + 1 : b = b + 1 : c = c + 1
End Sub
x = 1 : y = 1 : z = 1
Change x, y, z
Print x, y, z
