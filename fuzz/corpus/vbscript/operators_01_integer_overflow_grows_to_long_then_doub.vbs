a = 32767
b = a + 1
Print b, TypeName(a), TypeName(b)
c = 2147483647
d = c + 1
Print d, TypeName(d)
Print TypeName(200 * 200), TypeName(-32767)
