Class Inner
  Public Name
End Class
Class Outer
  Public Child
  Private Sub Class_Initialize()
    Set Child = New Inner
  End Sub
End Class
Set o = New Outer
With o
  With .Child
    .Name = "deep"
  End With
  Print .Child.Name
End With
With Out
  .Value = 9
  .Print .Value
End With
