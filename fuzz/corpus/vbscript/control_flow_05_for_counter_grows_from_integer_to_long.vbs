For i = 32766 To 32768
Next
Print i, TypeName(i)
