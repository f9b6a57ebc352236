Dim total
Sub Add(a, b)
  total = total + a + b
End Sub
Function Twice(x)
  Twice = x * 2
End Function
Set d = CreateObject("Scripting.Dictionary")
d("k") = Array(1, "two", 3.5)
Set re = New RegExp
re.Pattern = "(\d+)-(\d+)"
re.Global = True
For Each m In re.Execute("10-20 30-40")
  Out.Print m.SubMatches(0), m.SubMatches(1)
Next
Execute "total = 5"
Out.Print Eval("total * 2"), UBound(d("k")), Mid("abcdef", 2, 3)
Twice(total)
