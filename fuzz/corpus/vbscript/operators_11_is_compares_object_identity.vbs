Class C
End Class
Set a = New C
Set b = a
Set d = New C
Print a Is b, a Is d, Nothing Is Nothing
