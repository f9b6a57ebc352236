Print Space(-1)
