Set d = GetObject("", "Scripting.Dictionary")
Print TypeName(d)
Set w = GetObject("C:\x.doc")
