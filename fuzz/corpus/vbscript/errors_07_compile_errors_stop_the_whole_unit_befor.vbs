Print "never"
If x Then
  Print 1
