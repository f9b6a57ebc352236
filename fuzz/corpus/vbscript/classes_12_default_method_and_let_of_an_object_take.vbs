Class Greeter
  Public Name
  Public Default Function Greet()
    Greet = "hi " & Name
  End Function
End Class
Set g = New Greeter
g.Name = "Bo"
text = g
Print text, g()
