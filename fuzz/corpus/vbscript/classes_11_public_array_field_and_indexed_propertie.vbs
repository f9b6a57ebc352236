Class Grid
  Public Cells(2)
  Private mData
  Private Sub Class_Initialize()
    ReDim mData(3, 3)
  End Sub
  Public Property Get Cell(r, c)
    Cell = mData(r, c)
  End Property
  Public Property Let Cell(r, c, v)
    mData(r, c) = v
  End Property
  Public Property Get Size()
    Size = UBound(mData) + 1
    Exit Property
    Size = -1
  End Property
End Class
Set g = New Grid
g.Cells(1) = "one"
g.Cell(2, 3) = "x"
Print g.Cells(1), g.Cell(2, 3), g.Size
