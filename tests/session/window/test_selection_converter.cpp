// A selection in the line view of a session window, with the Data Converter pane shown and
// switched on: the converter shows the selection in its notation, and the selection notice
// that arrives while the view paints does not paint the converter inside that paint.
#include "tests/session/display/DisplayFixture.h"

#include "documents/ToolServices.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "tools/converter/DataConverterView.h"
#include "tools/converter/frmDataConvert.h"
#include "preferences/clsProgramPreferences.h"

#include <Qsci/qsciscintillabase.h>

#include <QDockWidget>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class SelectionConverterTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        savedFormat = objPreferences.DataConverterFormat;
        savedEnabled = objPreferences.DataConverterEnabled;
        converter = main->findChild<frmDataConvert *>();
        ASSERT_NE(converter, nullptr);
        if (!converter->isVisible())
            toolServices().togglePane.value(QStringLiteral("dataconverter"))();
        ASSERT_TRUE(converter->isVisible());
        converter->SetDataConverterConversion(3);
        // Switched on as a user does: a click on its "disabled" switch.
        CommandTool *off = converter->abDC().tool(QStringLiteral("mnuDC"), QStringLiteral("disabled"));
        ASSERT_TRUE(off->visible());
        emit converter->abDC().toolClicked(off);
        ASSERT_TRUE(objPreferences.DataConverterEnabled);
        w->subWindow()->showMaximized();
        receive("hello world\r\n");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        editor = w->RT()->findChild<QsciScintillaBase *>();
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        objPreferences.DataConverterFormat = savedFormat;
        objPreferences.DataConverterEnabled = savedEnabled;
        DisplayFixture::TearDown();
    }

    // Where the character at position pos of the view is drawn, in its viewport.
    QPoint pointOf(long pos) const
    {
        const long x = editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos);
        const long y = editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos);
        return QPoint(int(x), int(y) + 3);
    }

    // The converter's view once every notice and paint has run: what the user sees.
    QString converted() const
    {
        QTest::qWait(0);
        return converter->RT().toPlainText();
    }

    frmDataConvert *converter = nullptr;
    QsciScintillaBase *editor = nullptr;
    int savedFormat = 0;
    bool savedEnabled = false;
};

TEST_F(SelectionConverterTest, ASelectionByDragAndBySelectAllShowsItsNotation)
{
    QWidget *viewport = editor->viewport();
    // Dragged over "hello", painting as the mouse moves.
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(0));
    for (long pos = 1; pos <= 5; ++pos) {
        QMouseEvent move(QEvent::MouseMove, pointOf(pos), viewport->mapToGlobal(pointOf(pos)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(5));
    EXPECT_EQ(w->RT()->selectedText(), "hello");
    EXPECT_TRUE(QTest::qWaitFor([&] { return converted() == "68h,65h,6Ch,6Ch,6Fh"; }, 5000))
        << converted().toStdString();

    // Select All from the keyboard: the whole text (the notation breaks the line after a line end).
    viewport->setFocus();
    QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->RT()->selectedText(), "hello world\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return converted() == "68h,65h,6Ch,6Ch,6Fh,20h,77h,6Fh,72h,6Ch,64h,0Ah,\n"; }, 5000))
        << converted().toStdString();
    EXPECT_TRUE(main->isVisible());
}

} // namespace
