x = Log(0)
