Print CInt(2.5), CInt(3.5), CInt(-2.5), CInt(0.5), CLng(1.5)
Print 5 \ 2, 2.5 \ 1, 3.5 \ 1
