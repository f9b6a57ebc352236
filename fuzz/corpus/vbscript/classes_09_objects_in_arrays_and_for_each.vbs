Class Item
  Public N
End Class
Dim items(2)
For i = 0 To 2
  Set items(i) = New Item
  items(i).N = i * 2
Next
For Each it In items
  s = s & it.N
Next
Print s
