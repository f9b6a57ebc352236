Set d = CreateObject("Scripting.Dictionary")
d.Add "b", 1
d.Add "a", 2
d("c") = 3
d.Item("a") = 20
Print d.Count, d("a"), d.Exists("b"), d.Exists("B"), Join(d.Keys, ","), Join(d.Items, ",")
For Each k In d : Print k, d(k) : Next
