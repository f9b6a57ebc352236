x = Sqr(-1)
