Sub Inner()
  Print "inner start"
  x = 1 / 0
  Print "not reached"
End Sub
On Error Resume Next
Inner
Print "caller", Err.Number
