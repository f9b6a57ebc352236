Print "never"
x = (1 + 
