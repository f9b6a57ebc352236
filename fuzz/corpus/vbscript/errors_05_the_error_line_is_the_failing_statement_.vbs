Function Divide(a, b)
  Divide = a / b
End Function
Print Divide(6, 3)
Print Divide(1, 0)
