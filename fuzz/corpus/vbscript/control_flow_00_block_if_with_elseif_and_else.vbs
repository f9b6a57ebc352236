For Each n In Array(1, 5, 10)
  If n < 3 Then
    Print "small"
  ElseIf n < 8 Then
    Print "medium"
  Else
    Print "large"
  End If
Next
