Set d = CreateObject("Scripting.Dictionary")
x = d("nope")
Print d.Count, IsEmpty(x), d.Exists("nope")
