Class Noisy
  Public Name
  Private Sub Class_Terminate()
    Print "bye " & Name
  End Sub
End Class
Set x = New Noisy
x.Name = "x"
Set y = x
Set x = Nothing
Print "still here"
Set y = Nothing
Print "after"
Sub Scoped()
  Dim t
  Set t = New Noisy
  t.Name = "local"
End Sub
Scoped
Print "end"
