Function Fact(n)
  If n <= 1 Then
    Fact = 1
    Exit Function
  End If
  Fact = n * Fact(n - 1)
End Function
Print Fact(10)
Function Nothing1()
End Function
Print IsEmpty(Nothing1())
