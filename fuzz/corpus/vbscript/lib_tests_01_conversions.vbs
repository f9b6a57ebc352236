Print CInt("12"), CLng(2.5), CLng(3.5), CBool("True"), CStr(1.5), CDbl("1.25"), CByte(255), CDate("2024-01-02")
