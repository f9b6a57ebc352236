Sub S(v)
  If v Then Exit Sub
  Print "ran"
End Sub
S True
S False
