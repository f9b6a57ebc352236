Class Node
  Public Value
  Private mNext
  Public Property Get NextNode()
    Set NextNode = mNext
  End Property
  Public Property Set NextNode(n)
    Set mNext = n
  End Property
End Class
Set a = New Node : a.Value = 1
Set b = New Node : b.Value = 2
Set a.NextNode = b
Print a.NextNode.Value, TypeName(a.NextNode), a.NextNode Is b
