total = 0
For Each v In Array(1, 2, 3, 4)
  total = total + v
Next
Print total
