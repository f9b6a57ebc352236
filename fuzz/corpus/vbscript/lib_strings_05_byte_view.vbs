Print LenB("abc"), LenB(""), Len(MidB("abcd", 3, 2)), MidB("abcd", 3, 2), LeftB("abc", 2), RightB("abc", 2)
Print AscB(MidB("A", 2, 1)), AscB(ChrB(66))
