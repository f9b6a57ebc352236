Sub Bump(v)
  v = v + 1
End Sub
Class Box
  Public Value
End Class
Set b = New Box
b.Value = 7
Bump b.Value
Print b.Value
