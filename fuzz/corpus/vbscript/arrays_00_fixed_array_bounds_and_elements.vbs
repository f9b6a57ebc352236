Dim a(3)
For i = 0 To 3 : a(i) = i * i : Next
Print LBound(a), UBound(a), a(3)
