Dim f(2)
f(1) = 5
Erase f
Print UBound(f), IsEmpty(f(1))
ReDim d(3)
Erase d
On Error Resume Next
x = UBound(d)
Print Err.Number
