Function F()
End Function
Sub F()
End Sub
