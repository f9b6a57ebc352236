Set re = New RegExp
re.Pattern = "^h\w+"
Print re.Test("hello"), re.Test("Hello")
re.IgnoreCase = True
Print re.Test("Hello"), TypeName(re)
