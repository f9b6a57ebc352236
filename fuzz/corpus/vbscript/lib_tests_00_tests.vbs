Dim o
Set o = Nothing
Print IsDate("2024-01-02"), IsDate("nope"), IsNumeric("12.5"), IsNumeric("x"), IsNumeric(Empty), IsEmpty(x), IsObject(o)
Print TypeName(1), TypeName(1.5), TypeName("s"), TypeName(Null), TypeName(Empty), TypeName(o), TypeName(Array())
Print VarType(Array(1)), VarType(CCur(1)), VarType(True), vbString, vbArray + vbVariant
