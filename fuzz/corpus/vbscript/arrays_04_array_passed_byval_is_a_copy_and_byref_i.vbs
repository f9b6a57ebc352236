Sub SetFirst(ByVal v, ByRef w)
  v(0) = "v" : w(0) = "w"
End Sub
a = Array(0, 0)
b = Array(0, 0)
SetFirst a, b
Print a(0), b(0)
