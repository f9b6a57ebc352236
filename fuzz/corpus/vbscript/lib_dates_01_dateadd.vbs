d = DateSerial(2024, 1, 31)
Print DateAdd("m", 1, d), DateAdd("yyyy", 1, DateSerial(2024, 2, 29)), DateAdd("d", -31, d), DateAdd("ww", 1, d)
Print DateAdd("h", 25, d), DateAdd("n", 90, d), DateAdd("q", 1, d)
