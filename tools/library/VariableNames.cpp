#include "tools/library/VariableNames.h"

#include "tools/library/Latin1Case.h"

#include "platform/grid/FlexGrid.h"

namespace variableNames {

namespace {

constexpr quint32 kMarkBack = 128;
constexpr quint32 kMarkFore = 16777215;

QString withoutBlanksAround(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

} // namespace

QString cleaned(const QString &typed)
{
    QString name = withoutBlanksAround(typed);
    name.replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
    return name.isEmpty() ? typed : name.toUpper();
}

void markRepeated(FlexGrid &grid, int nameCol, int lookCol)
{
    QString seen = QStringLiteral("|");
    for (int r = 1; r < grid.rows(); ++r) {
        const QString name = grid.text(r, nameCol).toUpper();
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
    const QString token = QLatin1Char('[') + name + QLatin1Char(']');
    const qsizetype at = latin1::indexOfIgnoringCase(text, token);
    if (at < 0)
        return false;
    text.replace(at, token.size(), value);
    return true;
}

} // namespace variableNames
