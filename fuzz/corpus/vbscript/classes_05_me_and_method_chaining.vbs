Class Counter
  Public N
  Public Function Add(k)
    N = N + k
    Set Add = Me
  End Function
End Class
Set c = New Counter
c.N = 0
c.Add(1).Add(2).Add(3)
Print c.N
