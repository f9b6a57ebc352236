/*
 * Exercises the two implementations of the user prompts: ScriptedPrompts, which gives queued
 * answers and records requests, and QtPrompts, which opens real modal dialogs. Constructing a
 * ScriptedPrompts installs it and destroying it restores the previous one, so prompts() reaches
 * the innermost one alive. The QtPrompts tests call their object directly; because that call
 * blocks, a timer queued beforehand operates the dialog from within its event loop. The last test
 * checks the conversions of filter strings and colour values.
 */
#include "platform/ui/QtPrompts.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

TEST(ScriptedPrompts, RecordsRequestsAndAnswersInOrder)
{
    ScriptedPrompts p;
    EXPECT_EQ(&prompts(), &p);
    // Answers are used up in the order queued: the first input box gets "typed", the second the
    // cancellation.
    p.answerMessage(vbNo);
    p.answerInput("typed");
    p.cancelInput();
    EXPECT_EQ(prompts().msgBox("Save?", vbYesNo | vbQuestion, "Zelmor"), vbNo);
    QString answer;
    EXPECT_TRUE(prompts().inputBox({"Name:", "Title", "x"}, &answer));
    EXPECT_EQ(answer, "typed");
    EXPECT_FALSE(prompts().inputBox({"Name:", "Title", "x"}, &answer));
    EXPECT_FALSE(prompts().openFile({}, &answer)); // nothing queued: cancelled

    // One message box, two input boxes and one file dialog: cancelled requests are recorded too.
    // lastMessage() still finds the message box although other kinds followed it.
    ASSERT_EQ(p.shown().size(), 4);
    EXPECT_EQ(p.lastMessage().title, "Zelmor");
    EXPECT_EQ(p.lastMessage().text, "Save?");
    // The mask keeps the icon part of the style and removes the button set: 0x24 & 0x70 gives
    // 0x20, which is vbQuestion.
    EXPECT_EQ(p.lastMessage().style & 0x70, int(vbQuestion));
}

TEST(ScriptedPrompts, UnansweredBoxesTakeTheirDefaultButton)
{
    ScriptedPrompts p;
    struct Case { int style; int expected; };
    // The default flag counts positions within the box's own button set, so the third button is
    // Cancel for vbYesNoCancel but Ignore for vbAbortRetryIgnore. Without a flag the first button
    // answers.
    const Case cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel | vbDefaultButton2, vbCancel},
        {vbYesNo, vbYes},
        {vbYesNo | vbDefaultButton2, vbNo},
        {vbYesNoCancel | vbDefaultButton3, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton3, vbIgnore},
        {vbRetryCancel, vbRetry},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prompts().msgBox("?", c.style), c.expected) << c.style;
}

TEST(ScriptedPrompts, NestedInstallsRestoreTheOuterOne)
{
    // Holds only while no ScriptedPrompts is alive, so earlier tests must have destroyed theirs.
    EXPECT_EQ(installedPrompts(), nullptr);
    {
        ScriptedPrompts outer;
        {
            ScriptedPrompts inner;
            EXPECT_EQ(installedPrompts(), &inner);
        }
        EXPECT_EQ(installedPrompts(), &outer);
    }
    EXPECT_EQ(installedPrompts(), nullptr);
}

TEST(QtPrompts, MessageBoxMapsTheClickedButtonToItsAnswer)
{
    QtPrompts real;
    struct Case { int style; QMessageBox::StandardButton click; int expected; };
    const Case cases[] = {
        {vbYesNo | vbQuestion, QMessageBox::No, vbNo},
        {vbYesNoCancel, QMessageBox::Cancel, vbCancel},
        {vbAbortRetryIgnore | vbCritical, QMessageBox::Retry, vbRetry},
        {vbOKCancel | vbInformation, QMessageBox::Ok, vbOK},
    };
    for (const Case &c : cases) {
        QString title;
        // The timer cannot fire until messageBox() runs its event loop, and by then the box is the
        // active modal widget. Capturing locals by reference works because the call returns only
        // after the click.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The title is read before the click, which ends the box. It also proves that the
            // handler ran, as it would otherwise stay empty.
            title = box->windowTitle();
            box->button(c.click)->click();
        });
        EXPECT_EQ(real.messageBox({"Zelmor Terminal Emulator", "text", c.style}), c.expected);
        EXPECT_EQ(title, "Zelmor Terminal Emulator");
    }
}

// A name typed into a save dialog without an extension gets the format's.
TEST(QtPrompts, SaveDialogsAddTheirFormatsExtension)
{
    QTemporaryDir dir;
    QtPrompts real;
    // An extension is added only if the name has none and the filter supplies one: "plain" becomes
    // "plain.zsf", "named.zsf" stays, and *.* adds nothing.
    const struct {
        const char *typed, *filter, *expected;
    } cases[] = {
        {"plain", "Zelmor Syntax File (*.zsf)|*.zsf", "plain.zsf"},
        {"named.zsf", "Zelmor Syntax File (*.zsf)|*.zsf", "named.zsf"},
        {"anything", "All Files (*.*)|*.*", "anything"},
    };
    for (const auto &c : cases) {
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(QLatin1String(c.typed));
            // accept() is protected in QFileDialog, so it is invoked by name as a slot.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        FileDialogRequest request;
        request.title = "Enter NEW Color Syntax File:";
        request.folder = dir.path();
        request.filter = QLatin1String(c.filter);
        QString chosen;
        ASSERT_TRUE(real.saveFile(request, &chosen)) << c.typed;
        EXPECT_EQ(chosen, dir.filePath(QLatin1String(c.expected)));
    }
}

TEST(Prompts, FilterPairsAndColourValues)
{
    // The suffix comes from the first pattern of the first pair, so *.vbs;*.js gives "vbs"; a
    // wildcard extension gives none.
    EXPECT_EQ(defaultSuffixFromPairs("Log file (*.log)|*.log|Text File (*.txt)|*.txt"), "log");
    EXPECT_EQ(defaultSuffixFromPairs("Scripts|*.vbs;*.js"), "vbs");
    EXPECT_EQ(defaultSuffixFromPairs("All Files|*.*"), "");
    EXPECT_EQ(defaultSuffixFromPairs(""), "");
    EXPECT_EQ(qtFilterFromPairs("Log file (*.log)|*.log|Text File (*.txt)|*.txt"),
              "Log file (*.log);;Text File (*.txt)");
    // Patterns are appended in brackets when the label does not already show them, with semicolons
    // turned into spaces.
    EXPECT_EQ(qtFilterFromPairs("Scripts|*.vbs;*.js"), "Scripts (*.vbs *.js)");
    EXPECT_EQ(qtFilterFromPairs(""), "");
    // Red is the lowest byte and blue the highest: 0x12, 0x34, 0x56 becomes 0x563412.
    EXPECT_EQ(valueFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(colorFromValue(0x0000FF), QColor(Qt::red));
}
