Set re = New RegExp
re.Pattern = "^b"
Print re.Test("a" & vbLf & "b")
re.Multiline = True
Print re.Test("a" & vbLf & "b")
