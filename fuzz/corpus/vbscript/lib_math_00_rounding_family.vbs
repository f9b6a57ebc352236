Print Int(2.7), Int(-2.7), Fix(-2.7), Fix(2.7), Abs(-3), Abs(-2.5), TypeName(Abs(CInt(-3)))
Print Round(2.5), Round(3.5), Round(-2.5), Round(2.125, 2), Round(2.375, 2), Round(7)
Print Sgn(-4), Sgn(0), Sgn(0.1), IsNull(Int(Null))
