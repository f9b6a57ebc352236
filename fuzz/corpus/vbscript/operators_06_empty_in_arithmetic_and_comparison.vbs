Dim e
Print e + 1, e & "x", e = 0, e = "", IsEmpty(e)
