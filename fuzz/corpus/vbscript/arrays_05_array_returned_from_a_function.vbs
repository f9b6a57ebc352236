Function Make(n)
  ReDim r(n - 1)
  For i = 0 To n - 1 : r(i) = i + 1 : Next
  Make = r
End Function
x = Make(4)
Print UBound(x), x(3)
Print Make(3)(1)
