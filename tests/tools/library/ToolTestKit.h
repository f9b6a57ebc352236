#pragma once

// Small helpers of the tool-window tests: grid rows from a table, files written and read
// whole, the titles of the boxes shown, and a tool document around a body.

#include "platform/grid/FlexGrid.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace tooltest {

// The data rows of grid from column 1 on; the header row stays.
inline void fillRows(FlexGrid &grid, const QList<QStringList> &rows)
{
    grid.setRows(1 + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setText(r + 1, c + 1, rows[r][c]);
}

inline QStringList boxTitles(const ui::ScriptedPrompts &prompts)
{
    QStringList titles;
    for (const auto &shown : prompts.shown())
        titles << shown.title;
    return titles;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A document of the program with the given header detail.
inline QByteArray toolDocument(const QByteArray &body, const QByteArray &detail, const QByteArray &rootName = "root")
{
    return "<" + rootName + "><header><name>Zelmor Terminal Emulator</name><detail>" + detail
           + "</detail><version>3.0.1</version></header>" + body + "</" + rootName + ">";
}

} // namespace tooltest
