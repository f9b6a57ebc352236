n = 0
Do
  n = n + 1
  Select Case n
    Case 3
      If n Mod 3 = 0 Then Exit Do
  End Select
Loop
Print n
Select Case "b"
  Case "a"
    Print "a"
End Select
Print "no case matched"
