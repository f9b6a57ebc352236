Set re = New RegExp
re.Pattern = "(\d+)-(\d+)?"
re.Global = True
Set ms = re.Execute("10-20 and 30-")
Print ms.Count, ms(0), ms(0).FirstIndex, ms(0).Length, ms(1).Value, ms.Item(1).FirstIndex
Print ms(0).SubMatches(0), ms(0).SubMatches(1), ms(1).SubMatches.Count, IsEmpty(ms(1).SubMatches(1))
For Each m In ms : Print m.Value : Next
