x = CInt(32767.4)
Print x
x = CInt(32768)
