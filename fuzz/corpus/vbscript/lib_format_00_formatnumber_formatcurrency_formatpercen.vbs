Print FormatNumber(1234567.891), FormatNumber(-0.5, 0), FormatNumber(0.25, 1, vbFalse), FormatNumber(-3, 1, , vbTrue)
Print FormatNumber(1234.5, 2, , , vbFalse), FormatCurrency(1234.5), FormatCurrency(-2), FormatPercent(0.256), FormatPercent(1, 0)
