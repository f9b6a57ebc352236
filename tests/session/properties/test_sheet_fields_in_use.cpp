/*
 * Works the sheet's fields and its preview as a user would, with real key, menu and clipboard
 * events. The first test runs the same editing sequence over several filtered fields, reading and
 * setting them through two helpers that hide whether a field is a combo box or a line edit. The
 * second takes the selection colours from the sheet's preview, gives them to a separate view and
 * counts pixels in its picture. The clipboard is shared by the whole process, so each paste sets
 * it first.
 */
#include "SheetFixture.h"

#include "platform/lineview/LineViewControl.h"
#include "model/SessionRef.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Takes a combo box or a line edit, nothing else.
QString textOf(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->currentText();
    return qobject_cast<QLineEdit *>(field)->text();
}

// Puts the text in directly rather than by keys, so each case starts from a known content.
void setTextOf(QWidget *field, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(field))
        combo->setEditText(text);
    else
        qobject_cast<QLineEdit *>(field)->setText(text);
}

// Fields with a key filter take the editing keys of any text box (select all, then typing
// replaces; copy, cut, paste, undo; caret keys), and a paste keeps only what typing would.
TEST_F(SheetTest, FilteredFieldsTakeEditingKeysAndFilterPastes)
{
    SessionRef s = SessionRef::create();
    onSheet(*s, [](SessionPropertiesWindow &w) {
        const struct {
            QWidget *field;
            const char *pasted;
            const char *kept;
        } cases[] = {
            {w.txtAutoLineWrapLen, "1a2\t3", "123"},
            {w.txtIPPort, "80/tcp", "80"},
            {w.txtTelephone, "+1 (555) x0", "1 (555) 0"},
            {w.txtLineDelay, "-5", "5"},
            {w.comboBaud, "9600 baud", "9600"},
        };
        // For the first case: 40 is selected and replaced by 8 (without the selection it would
        // read 408), Home puts the caret before the 8, and pasting 1a2, tab, 3 gives 1238.
        for (const auto &c : cases) {
            setTextOf(c.field, "40");
            c.field->setFocus();
            QTest::keyClick(c.field, Qt::Key_End);
            QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(c.field, "8");
            EXPECT_EQ(textOf(c.field), "8") << c.pasted << ": Ctrl+A selects, typing replaces";
            QTest::keyClick(c.field, Qt::Key_Home);
            QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(textOf(c.field), QString::fromLatin1(c.kept) + "8") << c.pasted;
            // A single undo must take back the whole filtered paste, not one character of it.
            QTest::keyClick(c.field, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(textOf(c.field), "8") << c.pasted << ": undo";
            QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(c.field, Qt::Key_X, Qt::ControlModifier);
            EXPECT_EQ(textOf(c.field), "") << c.pasted << ": cut";
            EXPECT_EQ(QApplication::clipboard()->text(), "8") << c.pasted << ": cut to the clipboard";
        }

        // The field's own menu pastes through the filter too.
        QLineEdit *field = w.txtAutoLineWrapLen;
        field->clear();
        QApplication::clipboard()->setText("7 columns 2");
        // The event is sent straight to the field, and the menu is then looked up as the active
        // popup. This needs a handler that leaves the menu open and returns; one that waited for a
        // choice would block here.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(field, &menuEvent);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *paste = nullptr;
        // Only the beginning is compared, because Qt appends the shortcut to the action's text; tr
        // gives the label in the language in use.
        for (QAction *action : menu->actions())
            if (action->text().startsWith(QLineEdit::tr("&Paste")))
                paste = action;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        menu->close();
        EXPECT_EQ(field->text(), "72");
    });
}

// The preview's colour entries 26 and 27 are the selection's text and background, and the
// view draws its selection so: a selected line on a dark background shows white on grey.
TEST_F(SheetTest, PreviewSelectionColoursAreEntries26And27)
{
    SessionRef s = SessionRef::create();
    qint32 fore = -1, back = -1;
    onSheet(*s, [&](SessionPropertiesWindow &w) {
        fore = w.RT->color(LineViewControl::SelectionColor);
        back = w.RT->color(LineViewControl::SelectionBackColor);
        // A newly made view supplies the expected value, so the check holds whatever that default
        // is.
        EXPECT_EQ(w.RT->color(LineViewControl::LineNumberColor), LineViewControl().color(LineViewControl::LineNumberColor))
            << "the line numbers keep their own colours";
    });
    EXPECT_EQ(fore, 0xFFFFFF);
    EXPECT_EQ(back, 0x808080);

    // The view stands apart from the sheet, on colours of its own, so that text, background and
    // selection can be told apart in the picture.
    LineViewControl rt;
    rt.setColor(LineViewControl::WindowColor, 0x200000);
    rt.setColor(LineViewControl::TextColor, 0x00C000);
    rt.setColor(LineViewControl::SelectionColor, fore);
    rt.setColor(LineViewControl::SelectionBackColor, back);
    rt.resize(400, 200);
    rt.show();
    rt.setText("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\nMMMM");
    rt.selectAll();
    // Six rows of 180 columns, 1080 pixels at a width of 400. Only exact colours count, so
    // smoothed glyph edges fall in no group and the limits sit far below that total. The long
    // first line reaches into this area; the short second one does not.
    const QImage img = rt.grab().toImage();
    // Inside the first line's text, right of the margins.
    int grey = 0, white = 0, green = 0;
    for (int y = 2; y < 8; ++y) {
        for (int x = img.width() / 2; x < img.width() - 20; ++x) {
            const QColor c = img.pixelColor(x, y);
            grey += c == QColor(0x80, 0x80, 0x80);
            white += c == QColor(0xFF, 0xFF, 0xFF);
            green += c == QColor(0x00, 0xC0, 0x00);
        }
    }
    EXPECT_GT(grey, 100) << "the selection's background";
    EXPECT_GT(white, 20) << "the selected text";
    EXPECT_EQ(green, 0) << "the text's own colour gives way";
}

} // namespace
