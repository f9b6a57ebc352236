Sub S()
  Exit Do
End Sub
