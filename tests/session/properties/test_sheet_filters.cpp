#include "SheetFixture.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/ui/UpDownControl.h"
#include "model/SessionRef.h"
#include "model/LogonMethods.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Typed keys: digits only in numeric fields, dialling characters in the telephone fields,
// Enter and Ctrl+V dropped; fields without a filter take anything.
TEST_F(SheetTest, TypedKeysAreFiltered)
{
    SessionRef s = SessionRef::create();
    s->ModemHayesDial = true; // the Hayes number field is enabled only then
    onSheet(*s, [](SessionPropertiesWindow &w) {
        struct Case {
            QWidget *field;
            const char *typed;
            const char *expected;
        };
        const Case cases[] = {
            {w.txtIPPort, "12a3", "123"},
            {w.txtTelephone, "+1 (555) 01-2,*#.", "1 (555) 01-2,*#."},
            {w.txtModemHayesNumber, "+9a", "9"},
            {w.txtUdpPort[0], "ab1", "ab1"},
            {w.txtTcpServerPort, "x", "x"},
            {w.comboBaud, "96.0x0", "9600"},
            {w.comboStop, "1.5", "15"},
            {w.txtKeepAlive, "4-2", "42"},
        };
        for (const Case &c : cases) {
            auto *edit = qobject_cast<QLineEdit *>(c.field);
            auto *combo = qobject_cast<QComboBox *>(c.field);
            if (edit)
                edit->clear();
            else
                combo->setEditText(QString());
            QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
            QTest::keyClick(c.field, Qt::Key_Return);
            QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(edit ? edit->text() : combo->currentText(), QString::fromLatin1(c.expected)) << c.typed;
        }
        // Backspace passes the filter; text set by the program is not checked.
        QTest::keyClick(w.txtIPPort, Qt::Key_Backspace);
        EXPECT_EQ(w.txtIPPort->text(), "12");
        w.txtIPPort->setText("x1");
        EXPECT_EQ(w.txtIPPort->text(), "x1");
    });
}

// The delimiter keeps the last character typed; the line-number start feeds the preview.
TEST_F(SheetTest, DelimiterAndLineNumberStart)
{
    SessionRef s = SessionRef::create();
    s->sCommandDelimiter = "|";
    s->sLineNumberStart = "5";
    onSheet(*s, [](SessionPropertiesWindow &w) {
        QTest::keyClicks(w.txtDelimeter, "ab");
        EXPECT_EQ(w.txtDelimeter->text(), "b");
        QTest::keyClick(w.txtDelimeter, Qt::Key_Backspace);
        EXPECT_EQ(w.txtDelimeter->text(), "");

        EXPECT_EQ(w.RT->firstLineNumber(), 5);
        w.txtLineNumberingStart->setText("12x");
        EXPECT_EQ(w.RT->firstLineNumber(), 12);
        w.txtLineNumberingStart->setText("99999999999"); // beyond 32 bits: left as it was
        EXPECT_EQ(w.RT->firstLineNumber(), 12);
        w.txtLineNumberingStart->clear();
        EXPECT_EQ(w.RT->firstLineNumber(), 0);
    });
}

// Tab into a select field selects its whole text once the focus has arrived.
TEST_F(SheetTest, SelectOnFocus)
{
    SessionRef s = SessionRef::create();
    s->sPassword = "secret";
    s->sUsername = "bob";
    s->SSHAuthenticationMethod = lmPasswordAtConnection; // the logon method that enables both fields
    onSheet(*s, [](SessionPropertiesWindow &w) {
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtLogonUserName->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.txtLogonUserName->hasFocus(); }, 5000));
        w.txtLogonPassword->deselect();
        QTest::keyClick(w.txtLogonUserName, Qt::Key_Tab);
        ASSERT_TRUE(w.txtLogonPassword->hasFocus());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.txtLogonPassword->selectedText() == "secret"; }, 5000));
        // A field without the behaviour is left as the platform handles it.
        w.txtUdp[0]->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        w.txtUdp[0]->deselect();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.txtUdp[0]->selectedText().isEmpty());
    });
}

// The up-down beside a field steps within its range and never rewrites typed text.
TEST_F(SheetTest, UpDownKeepsTypedValues)
{
    SessionRef s = SessionRef::create();
    onSheet(*s, [](SessionPropertiesWindow &w) {
        ui::UpDownControl *rows = w.upDownOf(w.txtRows);
        ASSERT_NE(rows, nullptr);
        w.txtRows->clear();
        QTest::keyClicks(w.txtRows, "200");
        EXPECT_EQ(w.txtRows->text(), "200");
        w.txtRows->setText("150");
        rows->stepBy(1);
        EXPECT_EQ(w.txtRows->text(), "150");
        ui::UpDownControl *delay = w.upDownOf(w.txtLineDelay);
        w.txtLineDelay->setText("20");
        delay->stepBy(1);
        EXPECT_EQ(w.txtLineDelay->text(), "30");
    });
}

} // namespace
