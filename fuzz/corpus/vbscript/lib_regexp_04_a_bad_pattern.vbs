Set re = New RegExp
re.Pattern = "(a"
x = re.Test("a")
