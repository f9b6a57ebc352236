s = "abcdef"
Mid(s, 2, 2) = "XYZ"
Print s
Mid(s, 5) = "12345"
Print s
