d = DateSerial(2024, 3, 5) + TimeSerial(14, 7, 8)
Print MonthName(3), MonthName(3, True), WeekdayName(1), WeekdayName(1, True, vbMonday)
Print FormatDateTime(d), "|", FormatDateTime(d, vbLongDate), "|", FormatDateTime(d, vbShortDate)
Print FormatDateTime(d, vbLongTime), "|", FormatDateTime(d, vbShortTime)
