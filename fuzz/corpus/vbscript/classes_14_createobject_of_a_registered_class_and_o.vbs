On Error Resume Next
Set o = CreateObject("No.Such.Class")
Print Err.Number, IsEmpty(o)
