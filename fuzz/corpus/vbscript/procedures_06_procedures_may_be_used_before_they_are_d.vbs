Print Twice2(4)
Function Twice2(v)
  Twice2 = Helper(v) * 2
End Function
Function Helper(v)
  Helper = v
End Function
