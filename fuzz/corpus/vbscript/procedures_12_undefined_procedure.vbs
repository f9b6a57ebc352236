Missing 1, 2
