Print &HFF, &HFFFF, &H10000, &O17, &17, &HFFFF&
Print 1.5E3, .5, "say ""hi"""
Print TypeName(#1/2/2020#), CLng(#1/2/1900#)
