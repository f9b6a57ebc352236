Print "[" & UCase("abÄ") & "|" & LCase("ABC") & "|" & LTrim("  x ") & "|" & RTrim(" x  ") & "|" & Trim("  x  ") & "]"
Print "[" & Space(3) & "]", String(3, "xy"), String(2, 65), StrReverse("abc")
Print StrComp("a", "B"), StrComp("a", "A", 1), StrComp("b", "a"), IsNull(StrComp(Null, "a"))
