Class Thing
End Class
Dim t
Print IsObject(t), IsEmpty(t)
Set t = Nothing
Print IsObject(t), t Is Nothing
Set t = New Thing
Print t Is Nothing, TypeName(t)
