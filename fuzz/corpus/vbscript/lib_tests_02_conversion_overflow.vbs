x = CByte(256)
