Print Sqr(16), Exp(0), Log(1), Sin(0), Cos(0), Tan(0), Round(Atn(1) * 4, 5)
