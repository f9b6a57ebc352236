ReDim m(1, 2)
m(1, 2) = "corner"
ReDim Preserve m(1, 5)
Print UBound(m, 1), UBound(m, 2), m(1, 2)
