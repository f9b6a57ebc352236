Class Thing
  Public V
End Class
Dim t
Set t = Nothing
Print t.V
