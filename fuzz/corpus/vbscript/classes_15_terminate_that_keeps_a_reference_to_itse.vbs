Class Phoenix
  Public Name
  Private Sub Class_Terminate()
    Print "terminate " & Name
    Set Saved = Me
  End Sub
End Class
Dim Saved
Set p = New Phoenix
p.Name = "p"
Set p = Nothing
Print TypeName(Saved), Saved.Name
Set Saved = Nothing
Print "done"
