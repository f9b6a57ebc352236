/*
 * Drives a frmDataConvert window as a user and its callers would: choose a mode and a group size,
 * hand over bytes, then read the result view and the byte count. SetDataConverterConversion sets
 * the mode and converts the kept bytes again, ConvertData stores new bytes in DataConverted and
 * converts them, and ToolClick runs a tool or menu entry by its key. The choices also go into the
 * global objPreferences, and the custom mode reads the shared CustomDataFormatTable. Tests that
 * compare converted text therefore set the mode first.
 */
#include "ConverterFixture.h"

#include "tools/converter/DataConverterView.h"
#include "tools/converter/frmDataConvert.h"

#include "documents/DocumentRegistry.h"
#include "documents/DragSourceTag.h"
#include "dvConverter2/Convert.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace convertertest;

namespace {

class DataConverterTest : public Fixture
{
protected:
    QString view() const { return w.RT().toPlainText(); }
    QString total() const { return w.abDC().tool("mnuDC", "total")->caption(); }
    CommandTool *entry(const char *key) const { return w.abDC().tool("popDataType", key); }
    CommandTool *combo() const { return entry("groupbytes"); }

    frmDataConvert w;
};

TEST_F(DataConverterTest, TheBandsHoldTheirToolsInOrder)
{
    EXPECT_EQ(w.objectName(), "frmDataConverter.FDPane1");
    EXPECT_EQ(w.windowTitle(), " Data Converter");
    EXPECT_EQ(w.RT().font().pointSizeF(), 8.25);
    EXPECT_TRUE(w.RT().isReadOnly());

    QStringList keys;
    // Walking the band by position checks the order of the tools as well as their presence.
    for (int i = 0; i < w.abDC().band("mnuDC")->tools().count(); ++i)
        keys << w.abDC().band("mnuDC")->tools().item(i)->key();
    EXPECT_EQ(keys.join(' '), "enabled disabled dataformat help total");
    EXPECT_EQ(total(), "Total Bytes: ##");
    EXPECT_EQ(w.abDC().tool("mnuDC", "dataformat")->caption(), "  Data Format");

    struct Entry {
        const char *key, *caption, *tip;
    };
    const Entry entries[] = {{"ascii", "Ascii", "Ascii"},
                             {"asciicc", "Ascii w/ Control Codes", "Ascii w/ Control Codes"},
                             {"hex", "Hexadecimal", "Hexadecimal"},
                             {"hexcc", "Hex w/ Control Codes", "Hex w/ Control Codes"},
                             {"decimal", "Decimal", "Decimal"},
                             {"octal", "Octal", "Octal"},
                             {"binary", "Binary", "Binary"},
                             {"mix", "Mixed Ascii/Hex", "Mixed Hex & Ascii"},
                             {"custom", "Custom", "Custom"},
                             {"byteanalysis", "Byte Analysis", "Byte Analysis"},
                             {"groupbytes", "Grouping ", ""}};
    const CommandTools &tools = w.abDC().band("popDataType")->tools();
    ASSERT_EQ(tools.count(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(tools.item(i)->key(), entries[i].key);
        EXPECT_EQ(tools.item(i)->caption(), entries[i].caption);
        EXPECT_EQ(tools.item(i)->toolTip(), entries[i].tip);
    }
    ASSERT_EQ(combo()->listCount(), 3);
    // Joining the three texts checks their order in one comparison. The order matters because the
    // group sizes 1, 2 and 4 are shown by list index.
    EXPECT_EQ(combo()->listText(0) + combo()->listText(1) + combo()->listText(2), "ByteWordDword");
}

TEST_F(DataConverterTest, EachModeConvertsUpToItsLimit)
{
    struct Case {
        int mode;
        int size;
        bool converted;
    };
    // Each limit is tested at its last accepted size and one byte beyond: 20000 for mode 3, 15000
    // for mode 6 and 5000 for mode 8. A refused size is the limit plus one, so the expected
    // message uses size - 1.
    const Case cases[] = {{3, 20000, true}, {3, 20001, false}, {6, 15000, true},
                          {6, 15001, false}, {8, 5000, true},  {8, 5001, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.size << " bytes");
        w.SetDataConverterConversion(c.mode, 1);
        w.ConvertData(QByteArray(c.size, 'A'));
        // The count shows the full size even when the conversion is refused, so it is checked for
        // both outcomes.
        EXPECT_EQ(total(), "Total Bytes: " + QString::number(c.size));
        if (c.converted) {
            EXPECT_NE(view(), QString(c.size, 'A'));
            EXPECT_FALSE(view().startsWith("Exceeded"));
        } else {
            EXPECT_EQ(view(), "Exceeded " + QString::number(c.size - 1) + " byte limit");
        }
    }

    // 6000 bytes are refused by byte analysis but kept; hexadecimal then converts them.
    w.SetDataConverterConversion(8);
    w.ConvertData(QByteArray(6000, 'B'));
    EXPECT_EQ(view(), "Exceeded 5000 byte limit");
    w.ToolClick("hex");
    // Each byte becomes 42h and a comma, four characters, and the last comma is dropped: 6000 * 4
    // - 1 = 23999.
    EXPECT_EQ(view().size(), 6000 * 4 - 1);
    EXPECT_TRUE(view().startsWith("42h,42h"));
    EXPECT_EQ(total(), "Total Bytes: 6000");
}

TEST_F(DataConverterTest, AnEmptyTextChangesNothing)
{
    w.SetDataConverterConversion(3, 1);
    w.ConvertData(QByteArray("AB"));
    // An empty text is no way to clear the window: the view, the count and DataConverted keep what
    // AB gave them.
    w.ConvertData(QString());
    EXPECT_EQ(view(), "41h,42h");
    EXPECT_EQ(total(), "Total Bytes: 2");
    EXPECT_EQ(w.DataConverted, "AB");
}

TEST_F(DataConverterTest, OneTrailingCommaIsRemoved)
{
    w.SetDataConverterConversion(1);
    // Mode 1 cuts one comma from the end even though both belong to the data, and mode 0 shows the
    // bytes uncut. No second ConvertData is needed, as the change of mode converts the kept bytes
    // again.
    w.ConvertData(QByteArray("ab,,"));
    EXPECT_EQ(view(), "ab,");
    w.SetDataConverterConversion(0);
    EXPECT_EQ(view(), "ab,,");
}

TEST_F(DataConverterTest, EveryByteValueReachesTheConversion)
{
    w.SetDataConverterConversion(3, 1);
    // The length 4 is passed because the first byte is zero and would otherwise end the literal.
    // Latin-1 maps each byte to the character of the same number, so the text can be turned back
    // into the same four bytes.
    w.ConvertData(QString::fromLatin1(QByteArray("\x00\x7F\x80\xFF", 4)));
    EXPECT_EQ(w.DataConverted, QByteArray("\x00\x7F\x80\xFF", 4));
    EXPECT_EQ(view(), "00h,7Fh,80h,FFh");
    EXPECT_EQ(total(), "Total Bytes: 4");
}

TEST_F(DataConverterTest, TheSwitchEmptiesTheViewAndAModeShowsTheTextAgain)
{
    w.SetDataConverterConversion(2, 1);
    w.ConvertData(QByteArray("AB"));
    // The two tools act as one switch: the visible one names the present state and a click on it
    // flips that state, so clicking "disabled" switches the converter on. This empties the view
    // but not DataConverted, which is why choosing decimal can show 65,66 without new input.
    w.ToolClick("disabled");
    EXPECT_TRUE(objPreferences.DataConverterEnabled);
    EXPECT_TRUE(w.abDC().tool("mnuDC", "enabled")->visible());
    EXPECT_FALSE(w.abDC().tool("mnuDC", "disabled")->visible());
    EXPECT_EQ(view(), "");
    EXPECT_EQ(w.DataConverted, "AB");
    w.ToolClick("decimal");
    EXPECT_EQ(view(), "65,66");

    // Switching off leaves the view as it is, unlike switching on.
    w.ToolClick("enabled");
    EXPECT_FALSE(objPreferences.DataConverterEnabled);
    EXPECT_EQ(view(), "65,66");
}

TEST_F(DataConverterTest, GroupSizesFromThePreferences)
{
    struct Case {
        int stored, index, group;
    };
    // Sizes 1, 2 and 4 select list entries 0, 1 and 2, and sizes below 1 are raised to 1. Size 3
    // has no list entry, so the combo shows entry 0 while the converter and the preference still
    // take 3.
    const Case cases[] = {{3, 0, 3}, {0, 0, 1}, {-1, 0, 1}, {2, 1, 2}, {4, 2, 4}, {1, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(w.SetDataConverterConversion(3, c.stored), 3);
        EXPECT_EQ(combo()->listIndex(), c.index);
        EXPECT_EQ(w.objConv().groupBytes(), c.group);
        EXPECT_EQ(objPreferences.DataConverterGroupBytes, c.group);
    }

    // Above 4 the converter refuses: the set-up stops after the combo.
    w.ConvertData(QByteArray("AB"));
    objPreferences.DataConverterGroupBytes = 1;
    // Mode 2 would show 65,66. The unchanged view and preference show that the exception comes
    // before the group is stored and before the kept bytes are converted.
    EXPECT_THROW(w.SetDataConverterConversion(2, 5), automation::AutomationError);
    EXPECT_EQ(objPreferences.DataConverterGroupBytes, 1);
    EXPECT_EQ(view(), "41h,42h") << "not converted again";
}

TEST_F(DataConverterTest, TheComboChangesTheGroupAndADisabledComboKeepsIt)
{
    w.SetDataConverterConversion(3, 1);
    w.ConvertData(QByteArray("ABCD"));
    combo()->setListIndex(1);
    // The signal is emitted by hand to stand for the user's choice; list entry 1 means a group of
    // 2.
    emit w.abDC().comboChosen(combo());
    EXPECT_EQ(objPreferences.DataConverterGroupBytes, 2);
    const QString grouped = view();
    EXPECT_NE(grouped, "41h,42h,43h,44h");

    // Disabling the combo must not reset the group. If it fell back to 1, hexadecimal would return
    // as 41h,42h,43h,44h and not as the grouped text saved above.
    w.ToolClick("mix");
    EXPECT_FALSE(combo()->enabled());
    EXPECT_EQ(w.objConv().groupBytes(), 2);
    w.ToolClick("hex");
    EXPECT_TRUE(combo()->enabled());
    EXPECT_EQ(view(), grouped);
}

TEST_F(DataConverterTest, AStoredModeOutsideTheTableChangesOnlyTheCount)
{
    w.SetDataConverterConversion(3, 1);
    w.ConvertData(QByteArray("AB"));
    objPreferences.DataConverterFormat = 12;
    // Mode 12 matches no entry: hexadecimal loses its check mark and the number is returned, but
    // the view keeps the result of mode 3. New data then raises the count to 3 while the view
    // still shows two bytes.
    EXPECT_EQ(w.SetDataConverterConversion(12, 1), 12);
    for (const char *key : {"ascii", "hex", "custom"})
        EXPECT_FALSE(entry(key)->checked()) << key;
    EXPECT_EQ(w.objConv().Delimiter, ",");
    EXPECT_EQ(view(), "41h,42h");
    w.ConvertData(QByteArray("ABC"));
    EXPECT_EQ(view(), "41h,42h");
    EXPECT_EQ(total(), "Total Bytes: 3");
}

TEST_F(DataConverterTest, ATableEditReachesTheConverterAtTheNextConversion)
{
    w.SetDataConverterConversion(9, 1);
    EXPECT_TRUE(entry("custom")->checked());
    w.ConvertData(QByteArray("A"));
    EXPECT_EQ(view(), "65");
    // The edit goes straight into the shared table with no call to the window. The next
    // ConvertData picks it up, and format 1 turns 65 into 41h.
    CustomDataFormatTable['A'].Format = 1;
    w.ConvertData(QByteArray("A"));
    EXPECT_EQ(view(), "41h");
    w.ToolClick("custom");
    EXPECT_EQ(view(), "41h");
}

TEST_F(DataConverterTest, AConversionFromATimerFindsThePreviousOneFinished)
{
    w.SetDataConverterConversion(3, 1);
    bool fired = false;
    // The timer is due at once but can run only when events are processed. If ConvertData
    // processed events during its work, this nested call would replace DataConverted with B in the
    // middle of the 20000 bytes, and fired would be true on return.
    QTimer::singleShot(0, &w, [&] {
        w.ConvertData(QByteArray("B"));
        fired = true;
    });
    w.ConvertData(QByteArray(20000, 'A'));
    EXPECT_FALSE(fired) << "the conversion let the timer in";
    EXPECT_EQ(w.DataConverted.size(), 20000);
    EXPECT_EQ(total(), "Total Bytes: 20000");
    // This wait runs the event loop and lets the timer in, so the second conversion starts after
    // the first has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 5000));
    EXPECT_EQ(w.DataConverted, "B");
    EXPECT_EQ(view(), "42h");
    EXPECT_EQ(total(), "Total Bytes: 1");
}

TEST_F(DataConverterTest, ADropConvertsEvenWhenSwitchedOff)
{
    w.SetDataConverterConversion(2, 1);
    w.SetDataConverterEnabled(false);
    DragSourceTag = "frmVariableManager";
    QMimeData data;
    data.setText("AB");
    // The switch does not stop a drop: the text is converted in the current mode, and
    // DragSourceTag is emptied afterwards.
    emit w.RT().textDropped("AB");
    EXPECT_EQ(view(), "65,66");
    EXPECT_EQ(DragSourceTag, "");
}

TEST_F(DataConverterTest, TypingNeverChangesTheViewAndCtrlASelectsAll)
{
    w.SetDataConverterConversion(0, 1);
    w.ConvertData(QByteArray("hello"));
    QTest::keyClicks(&w.RT(), "xy");
    EXPECT_EQ(view(), "hello");
    QTest::keyClick(&w.RT(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.RT().textCursor().selectedText(), "hello");
}

TEST_F(DataConverterTest, HelpAndActivation)
{
    // The band holds this key as "help" in lower case, so the click also shows that letter case
    // does not matter here.
    w.ToolClick("Help");
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "Data Converter Tool");
    EXPECT_EQ(prompts.lastMessage().style, 64);
    EXPECT_EQ(prompts.lastMessage().text.split("\r\n").size(), 7);
    EXPECT_TRUE(prompts.lastMessage().text.endsWith("perform conversion on the dropped text."));

    // Floating, the pane is a window of its own.
    w.setFloating(true);
    // A nonzero id first, so that the 0 afterwards can come only from the activation. The event is
    // sent directly, which runs the handler before the next line and needs no real change of
    // focus.
    DocumentRegistry.LastActiveDocID = 5;
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w, &activate);
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, 0);
}

} // namespace
