Set d = CreateObject("Scripting.Dictionary")
d.CompareMode = vbTextCompare
d.Add "Key", 1
Print d.Exists("KEY")
d.Key("key") = "other"
Print Join(d.Keys, ","), d("Other")
d.Add "x", 2
d.Remove "x"
Print d.Count
d.RemoveAll
Print d.Count, UBound(d.Keys)
