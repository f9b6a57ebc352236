On Error Resume Next
Err.Raise vbObjectError + 1, "MyLib", "It broke"
Print Err.Number - vbObjectError, Err.Source, Err.Description
Err.Raise 6
Print Err.Number, Err.Description
