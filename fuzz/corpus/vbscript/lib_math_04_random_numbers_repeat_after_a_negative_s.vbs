Rnd -1
Randomize 42
a = Rnd
Rnd -1
Randomize 42
b = Rnd
Print a = b, a >= 0 And a < 1, Rnd(0) = b
