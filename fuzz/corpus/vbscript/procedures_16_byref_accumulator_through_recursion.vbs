Sub SumTo(n, acc)
  If n = 0 Then Exit Sub
  acc = acc + n
  SumTo n - 1, acc
End Sub
total = 0
SumTo 100, total
Print total
