s = "10"
v = 9
Print s > v, "10" > 9, s = 10, "abc" < "abd", "a" < "B"
Print "2" + "3", "2" + 3, "2" & 3
