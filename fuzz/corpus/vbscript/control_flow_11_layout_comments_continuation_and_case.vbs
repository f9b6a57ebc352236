Rem a comment line
DIM total : total = 1 + _
    2 + _
    3   ' trailing comment
print TOTAL
If total = 6 Then print "six" ' comment after statement
