Print Asc("A"), AscW(ChrW(8364)), AscB("A"), Chr(66), ChrW(65)
Print Hex(255), Hex(-1), Hex(CLng(-1)), Oct(8), Hex(65536)
