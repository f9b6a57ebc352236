Class Secret
  Private Hidden
  Private Function Inner()
    Inner = 1
  End Function
  Public Function Outer()
    Outer = Inner() + 1
  End Function
End Class
Set s = New Secret
Print s.Outer()
x = s.Inner()
