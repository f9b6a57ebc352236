#pragma once

#include <QString>

// Percent-encoding of text for mail links: letters and digits stay, every other character
// (blank, "-", "_", ".", "~" included) becomes "%" and two upper-case hexadecimal digits of
// its single-byte code. A blank never becomes "+".

// Builds the table of characters that stay, once per run.
void InitURLEncodeTable();
QString URLEncode(const QString &text, bool dropBlanks);
