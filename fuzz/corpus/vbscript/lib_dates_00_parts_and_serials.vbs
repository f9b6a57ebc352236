d = DateSerial(2024, 2, 29) + TimeSerial(13, 5, 9)
Print Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d), Weekday(d), Weekday(d, vbMonday)
Print DateSerial(2023, 14, 1), DateSerial(2024, 3, 0), TimeSerial(25, 0, 0)
Print DateValue("2024-02-29 10:00"), TimeValue("2024-02-29 10:30:00")
