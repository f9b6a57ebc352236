Sub Guarded()
  On Error Resume Next
  x = 1 / 0
  Print "guarded goes on", Err.Number
End Sub
Guarded
Print "top"
y = 1 / 0
Print "not reached"
