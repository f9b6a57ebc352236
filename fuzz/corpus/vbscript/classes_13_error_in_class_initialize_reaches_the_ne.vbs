Class Broken
  Private Sub Class_Initialize()
    Err.Raise 5
  End Sub
End Class
On Error Resume Next
Set b = New Broken
Print Err.Number, IsEmpty(b)
