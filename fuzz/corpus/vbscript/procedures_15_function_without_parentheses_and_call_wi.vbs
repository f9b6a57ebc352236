Function Seven
  Seven = 7
End Function
Sub Hello
  Print "hello"
End Sub
x = Seven + 1
Print x
Call Hello
Hello()
