Class Account
  Private mBalance
  Public Owner
  Private Sub Class_Initialize()
    mBalance = 0
  End Sub
  Public Property Get Balance()
    Balance = mBalance
  End Property
  Public Property Let Balance(v)
    If v < 0 Then Err.Raise 5
    mBalance = v
  End Property
  Public Function Deposit(amount)
    Balance = Balance + amount
    Deposit = Me.Balance
  End Function
End Class
Set a = New Account
a.Owner = "Ann"
a.Deposit 10
Print a.Owner, a.Deposit(5), a.Balance
a.Balance = 1
Print a.Balance
