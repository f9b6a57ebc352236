Print VarType(Now), VarType(Date), VarType(Time), TypeName(Timer), Date = Int(Now) Or Date = Int(Now) - 1
