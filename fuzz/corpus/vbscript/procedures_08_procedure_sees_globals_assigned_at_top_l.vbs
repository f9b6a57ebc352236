counter = 0
Sub Inc()
  counter = counter + 1
End Sub
Inc : Inc : Inc
Print counter
