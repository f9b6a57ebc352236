#pragma once

#include <QString>
#include <QStringView>

// Letter case within the program's single-byte text (each character one byte, Latin-1). A
// character folds to its small letter when that lies within Latin-1, else stays as it is, so
// a text and its folded form have the same length and positions match character for
// character.
namespace latin1 {

// The text without the blanks (spaces only) at its start and end.
QString trimBlanks(const QString &text);

QChar fold(QChar c);
QString folded(QStringView text);
// Capital letters where the capital lies within Latin-1 ("µ" and "ÿ" stay as they are).
QString upper(QStringView text);
// The first position at or after from where needle occurs in haystack, letter case ignored
// as above; -1 when it does not occur. An empty needle occurs at from.
qsizetype indexOfIgnoringCase(QStringView haystack, QStringView needle, qsizetype from = 0);

} // namespace latin1
