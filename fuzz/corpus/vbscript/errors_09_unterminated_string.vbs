Print "never
