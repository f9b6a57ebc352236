n = 1
While n < 100
  n = n * 3
Wend
Print n
