On Error Resume Next
If 1 / 0 = 1 Then
  Print "entered", Err.Number
Else
  Print "else"
End If
