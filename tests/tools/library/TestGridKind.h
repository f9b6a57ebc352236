/*
 * Gives tests a small document kind to push through ToolDocumentFile: one function saves a
 * FlexGrid, another loads it, and helpers build raw files by hand. Both directions use the same
 * settings and list groups, so a written file can be read back. The header row and column 0 are
 * not part of the list; reading numbers the rows again. The fixture supplies a folder and scripted
 * prompts, and clears the memory of failed reads around each test.
 */
#pragma once

// A document kind for the tests: "settings" (the grid's appearance) and "list", one "entry"
// per grid row with its columns 1 and 2 as "a" and "b".

#include "tools/library/GridAppearance.h"
#include "tools/library/ToolDocumentFile.h"

#include "foundation/XmlNode.h"
#include "platform/automation/AutomationError.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testkind {

// The first text has to match the default header detail of document() below; the others are the
// wording of the error boxes.
inline const ToolDocumentKind kind{QStringLiteral("Zelmor Test File"), QStringLiteral("Error Loading Test File!"),
                                   QStringLiteral("Unable to open this Test File, The file may be corrupted! "),
                                   QStringLiteral("Unable to save Test File, Internal Error! ")};

inline bool readGrid(const QString &path, FlexGrid &grid)
{
    // The data rows go before the file is read, so a failed read leaves no old rows behind.
    grid.setRows(1);
    const ToolDocumentGroup list{QStringLiteral("list"), [&grid](const XmlNode &group) {
                                     bool known = false;
                                     for (const XmlNode &entry : group.children()) {
                                         // A child that is not an element, such as bare text,
                                         // raises an error, whereas an element with another name
                                         // is skipped.
                                         if (!entry.isElement())
                                             automation::raiseError(automation::Errors::TypeMismatch);
                                         if (entry.localName().toLower() != u"entry")
                                             continue;
                                         // The row count before adding is the index of the new
                                         // row: with only the header it is 1, which is also the
                                         // number put in column 0.
                                         const int row = grid.rows();
                                         grid.addRow(QString::number(row));
                                         if (const XmlNode *a = entry.child(u"a"))
                                             grid.setText(row, 1, a->text());
                                         if (const XmlNode *b = entry.child(u"b"))
                                             grid.setText(row, 2, b->text());
                                         // Becomes true with the first entry, so a list without
                                         // entries reports false to ToolDocumentFile.
                                         known = true;
                                     }
                                     return known;
                                 }};
    return ToolDocumentFile(kind).read(path, {GridAppearance::group(grid), list});
}

inline bool writeGrid(const QString &path, const FlexGrid &grid)
{
    return ToolDocumentFile(kind).write(path, [&grid](QDomDocument &doc, QDomElement &root) {
        root.appendChild(GridAppearance::write(doc, grid));
        QDomElement list = doc.createElement(QStringLiteral("list"));
        for (int r = 1; r < grid.rows(); ++r) {
            QDomElement entry = doc.createElement(QStringLiteral("entry"));
            entry.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("a"), grid.text(r, 1)));
            entry.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("b"), grid.text(r, 2)));
            list.appendChild(entry);
        }
        root.appendChild(list);
    });
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same result as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // ASSERT_TRUE leaves only this function, so the calling test goes on after a failure here. It
    // also requires the return type void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A document of the kind with the given header detail and body.
inline QByteArray document(const QByteArray &body, const QByteArray &detail = "Zelmor Test File",
                           const QByteArray &name = "Zelmor Terminal Emulator")
{
    return "<root><header><name>" + name + "</name><detail>" + detail + "</detail><version>3.0.162</version>"
           "</header>" + body + "</root>";
}

// Temporary folder, scripted prompts and no remembered failed reads.
class Fixture : public ::testing::Test
{
protected:
    // The memory of failed reads lives outside the fixture object, so without clearing it one
    // test's broken file could affect the next.
    Fixture() { ToolDocumentFile::forgetFailedReads(); }
    ~Fixture() override { ToolDocumentFile::forgetFailedReads(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
};

} // namespace testkind
