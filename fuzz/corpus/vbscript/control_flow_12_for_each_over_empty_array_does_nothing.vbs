a = Array()
For Each x In a
  Print "never"
Next
Print UBound(a)
