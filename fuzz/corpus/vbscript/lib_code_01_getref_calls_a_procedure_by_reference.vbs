Function Add(a, b)
    Add = a + b
End Function
Set f = GetRef("add")
Print f(2, 3)
