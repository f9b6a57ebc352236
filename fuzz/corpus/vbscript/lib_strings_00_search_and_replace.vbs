Print InStr("abcabc", "c"), InStr(4, "abcabc", "c"), InStr("abc", "x"), InStr("abc", "")
Print InStr(1, "ABC", "b", vbTextCompare), InStr(1, "ABC", "b"), InStrRev("abcabc", "b"), InStrRev("abcabc", "b", 4)
Print Replace("a-b-c", "-", "+"), Replace("a-b-c", "-", "+", 3), Replace("a-b-c", "-", "", 1, 1)
Print Replace("ABab", "a", "x", 1, -1, vbTextCompare), IsNull(Replace(Null, "a", "b")), IsNull(InStr(Null, "a"))
