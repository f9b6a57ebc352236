For Each v In Array(1, 4, 7, 12, "x", 20)
  Select Case v
    Case "x"
      Print v, "letter"
    Case 1, 2
      Print v, "one or two"
    Case 3 To 8
      Print v, "three to eight"
    Case Is >= 20
      Print v, "twenty up"
    Case Else
      Print v, "else"
  End Select
Next
