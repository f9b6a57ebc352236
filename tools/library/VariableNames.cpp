/*
 * Holds the text rules for variable names and tokens, and marks repeated names in a grid. It keeps
 * no state; each call works on what it is given.
 */
#include "tools/library/VariableNames.h"

#include "tools/library/Latin1Case.h"

#include "platform/grid/FlexGrid.h"

#include <QVarLengthArray>

namespace variableNames {

namespace {

// Red sits in the lowest byte of these colours: 128 is dark red, 16777215 (0xFFFFFF) white.
constexpr quint32 kMarkBack = 128;
constexpr quint32 kMarkFore = 16777215;


} // namespace

QString cleaned(const QString &typed)
{
    QString name = latin1::trimBlanks(typed);
    name.replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
    // " [ip] " becomes "<IP>", while a text of blanks alone comes back unchanged.
    return name.isEmpty() ? typed : latin1::upper(name);
}

void markRepeated(FlexGrid &grid, int nameCol, int lookCol)
{
    // Bars on both sides make whole names match: "|1|22|" holds "|22|" but not "|2|".
    QString seen = QStringLiteral("|");
    for (int r = 1; r < grid.rows(); ++r) {
        const QString name = latin1::folded(grid.text(r, nameCol));
        if (!name.isEmpty() && seen.contains(QLatin1Char('|') + name + QLatin1Char('|'))) {
            grid.setCellBackColor(r, nameCol, kMarkBack);
            grid.setCellForeColor(r, nameCol, kMarkFore);
            grid.setCellFontBold(r, nameCol, true);
        } else {
            grid.copyCellLook(r, lookCol, r, nameCol);
        }
        seen += name + QLatin1Char('|');
    }
}

bool replaceFirstToken(QString &text, const QString &name, const QString &value)
{
    if (name.isEmpty())
        return false;
    // The token is put together on the stack: this runs for every command sent.
    QVarLengthArray<QChar, 64> token;
    token.append(QLatin1Char('['));
    token.append(name.constData(), name.size());
    token.append(QLatin1Char(']'));
    const qsizetype at = latin1::indexOfIgnoringCase(text, QStringView(token.constData(), token.size()));
    if (at < 0)
        return false;
    // The value goes in as it is; if it holds the token itself, the next call finds it again.
    text.replace(at, token.size(), value);
    return true;
}

} // namespace variableNames
