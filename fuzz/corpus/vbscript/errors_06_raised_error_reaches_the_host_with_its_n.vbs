Print "start"
Err.Raise 1234, "Script", "custom failure"
