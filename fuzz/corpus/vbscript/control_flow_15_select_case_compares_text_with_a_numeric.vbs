Select Case "5"
  Case 1 To 4
    Print "low"
  Case 5
    Print "five"
End Select
