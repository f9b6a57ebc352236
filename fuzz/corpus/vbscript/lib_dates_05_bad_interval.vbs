x = DateAdd("z", 1, Now)
