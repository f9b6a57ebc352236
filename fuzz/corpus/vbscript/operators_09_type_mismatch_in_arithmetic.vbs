x = "abc" + 1
