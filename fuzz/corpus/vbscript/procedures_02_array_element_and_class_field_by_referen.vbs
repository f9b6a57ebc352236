Sub Bump(v)
  v = v + 100
End Sub
Class Box
  Public Value
  Sub Grow()
    Bump Value
  End Sub
End Class
Dim a(2)
a(1) = 5
Bump a(1)
Print a(1)
Set b = New Box
b.Value = 1
b.Grow
Print b.Value
