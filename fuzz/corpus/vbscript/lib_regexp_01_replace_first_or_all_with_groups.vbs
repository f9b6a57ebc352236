Set re = New RegExp
re.Pattern = "(\w+)@(\w+)"
Print re.Replace("a@b c@d", "$2 at $1")
re.Global = True
Print re.Replace("a@b c@d", "[$&]"), re.Replace("x@y", "$$ $3 $`|$'")
