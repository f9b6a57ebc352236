Class Wrapper
  Private mItems(2)
  Public Default Property Get Item(i)
    Item = mItems(i)
  End Property
  Public Property Let Item(i, v)
    mItems(i) = v
  End Property
End Class
Set w = New Wrapper
w.Item(1) = "one"
Print w(1), w.Item(1)
