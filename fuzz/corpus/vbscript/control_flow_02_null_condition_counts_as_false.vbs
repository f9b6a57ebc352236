If Null Then Print "yes" Else Print "no"
