' Scripts as users write them that need a session's Host: each defines Run(), whose result
' the session sends, through ":@" and as the session's post-processing script alike.
' expect: line abc 6 FileSystemObject True False 65,65,

' Variables named as the host's members (fso, session, queue), the host's own FSO set.
Function Run()
  Set fso = CreateObject("Scripting.FileSystemObject")
  path = fso.BuildPath(fso.GetSpecialFolder(2).Path, fso.GetTempName())
  Set f = fso.CreateTextFile(path)
  f.WriteLine "line"
  f.Close
  session = "abc"
  queue = 5
  queue = queue + 1
  Set Host.FSO = fso
  Set t = Host.FSO.OpenTextFile(path)
  text = t.ReadLine
  t.Close
  fso.DeleteFile path
  Run = text & " " & session & " " & queue & " " & TypeName(Host.FSO) & " " & (Host.FSO Is fso) _
    & " " & fso.FileExists(path) & " " & Ascii2Dec("A") & Host.Ascii2Dec("A")
End Function
