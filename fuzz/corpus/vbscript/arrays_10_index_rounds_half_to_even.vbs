a = Array("a", "b", "c", "d")
Print a(1.5), a(2.5)
