Class Bag
  Public Items()
  Public Size
  Private Sub Class_Initialize()
    ReDim Items(3)
    Size = UBound(Items) + 1
  End Sub
End Class
Set b = New Bag
Print b.Size
