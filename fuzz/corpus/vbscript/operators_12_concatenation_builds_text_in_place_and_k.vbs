s = "ab"
t = s
s = s & "cd"
s = s & 5
Print s, t, Len(s)
