Class Point
  Public X, Y
End Class
Set p = New Point
With p
  .X = 3
  .Y = .X * 2
End With
Print p.X, p.Y
