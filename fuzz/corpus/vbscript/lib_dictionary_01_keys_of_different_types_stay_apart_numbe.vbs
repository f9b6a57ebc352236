Set d = CreateObject("Scripting.Dictionary")
d.Add 1, "one"
d.Add "1", "text one"
Print d(1), d("1"), d(1.0), d.Count
