Dim a()
ReDim a(2)
a(0) = "x" : a(2) = "z"
ReDim Preserve a(4)
Print UBound(a), a(0), a(2), IsEmpty(a(4))
ReDim a(1)
Print UBound(a), IsEmpty(a(0))
