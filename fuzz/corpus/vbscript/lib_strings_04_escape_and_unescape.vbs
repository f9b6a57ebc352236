s = Escape("a b+c/ä€")
Print s, Unescape(s), Unescape("%41%u20AC%zz")
