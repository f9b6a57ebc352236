Sub Two(a, b)
End Sub
Print "before"
Two 1
