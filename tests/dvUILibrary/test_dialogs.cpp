// The value dialogs as scripts meet them: the classes created by name (the library found
// through its manifest, not linked into this test), each dialog answered by a test timer
// through the active modal widget, what the script reads back afterwards.
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "platform/script/UserWait.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>

using namespace automation;

namespace {

constexpr int BoundMsecs = 5000;

// Answers the next modal dialog: polls on a timer until a QDialog is the active modal
// widget (within a bound), hands it to the answer, and closes it as a failure if it is
// still open a bound later.
class DialogAnswer : public QObject
{
public:
    using Answer = std::function<void(QDialog &)>;

    // Polling starts here, so the object has to exist before the script runs: Execute returns when
    // the dialog has closed, and until then the timer fires from the dialog's own event loop.
    explicit DialogAnswer(Answer answer) : m_answer(std::move(answer))
    {
        connect(&m_poll, &QTimer::timeout, this, &DialogAnswer::poll);
        m_poll.start(5);
        m_clock.start();
    }

    // Goes null if the dialog is destroyed, which run() checks before it compares the title and
    // prompt.
    QPointer<QDialog> dialog;
    QString title, prompt;
    QString failure;

private:
    void poll()
    {
        if (!dialog) {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d) {
                if (m_clock.hasExpired(BoundMsecs)) {
                    failure = QStringLiteral("no dialog was shown");
                    m_poll.stop();
                }
                return;
            }
            dialog = d;
            // Title and prompt are copied before the answer runs, since the answer usually closes
            // the dialog.
            title = d->windowTitle();
            if (auto *label = d->findChild<QLabel *>(QStringLiteral("lblCaption")))
                prompt = label->text();
            // The bound starts afresh, so waiting for the dialog and having it closed get five
            // seconds each.
            m_clock.restart();
            m_answer(*d);
            return;
        }
        // An answer may leave the dialog open on purpose and close it later, so being open is a
        // failure only after the bound. Once rejected, the dialog is hidden and the check below
        // stops the timer.
        if (dialog->isVisible() && m_clock.hasExpired(BoundMsecs)) {
            failure = QStringLiteral("the dialog was left open");
            dialog->reject();
        }
        if (!dialog->isVisible())
            m_poll.stop();
    }

    Answer m_answer;
    QTimer m_poll;
    QElapsedTimer m_clock;
};

// Throws when the control is missing, as there is nothing to return a reference to. The table test
// catches this inside the answer and reports it as a failure.
template<typename W>
W &child(QDialog &d, const char *name)
{
    W *w = d.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no control ") + name);
    return *w;
}

void click(QDialog &d, const char *button)
{
    // A disabled button ignores click(), in which case the dialog stays open until the bound
    // closes it.
    child<QPushButton>(d, button).click();
}

// Empties the box and then sends single key presses, so the text passes the box's own key
// handling; setText() would go around it. Empty text just leaves the box empty.
void type(QDialog &d, const QString &text)
{
    QLineEdit &box = child<QLineEdit>(d, "txtValue");
    box.clear();
    QTest::keyClicks(&box, text);
}

QString focusName(QDialog &d)
{
    return d.focusWidget() ? d.focusWidget()->objectName() : QString();
}

// Whether this process has one copy of a piece of state: the function lives in a shared
// library rather than in the test program, so the manifest-loaded library shares it (with
// a copy of its own, the dialog's box would bypass the test's prompts and block).
bool inSharedLibrary(const void *function)
{
    // The address of this variable lies in the test program itself. dladdr gives the load address
    // of the file an address belongs to, so two different bases mean the function is in another
    // loaded library. A failed lookup counts as not shared.
    static int anchor;
    Dl_info mine{}, theirs{};
    if (!dladdr(&anchor, &mine) || !dladdr(function, &theirs))
        return false;
    return mine.dli_fbase != theirs.dli_fbase;
}

bool promptsOncePerProcess()
{
    return inSharedLibrary(reinterpret_cast<const void *>(&ui::setPrompts));
}

bool waitCounterOncePerProcess()
{
    return inSharedLibrary(reinterpret_cast<const void *>(&script::UserWait::active));
}

class ValueDialogs : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(sc.setLanguage(QStringLiteral("VBScript"))); }

    // Runs code (which sets up r and ends with "ok = r.Execute") while answer handles the dialog.
    void run(const QString &code, DialogAnswer::Answer answer)
    {
        // Made before the code runs, because addCode returns after the script, and so the dialog,
        // has ended.
        DialogAnswer a(std::move(answer));
        const bool ran = sc.addCode(code);
        EXPECT_TRUE(ran) << sc.error().description.toStdString();
        EXPECT_TRUE(a.failure.isEmpty()) << a.failure.toStdString();
        // The dialog's title and prompt are checked against the script object in every run, so the
        // code must leave that object in a variable named r.
        if (ran && a.dialog) {
            EXPECT_EQ(a.title, value("r.Caption"));
            EXPECT_EQ(a.prompt, value("r.Message"));
        }
    }

    QString value(const char *expression)
    {
        return CStr(sc.eval(QString::fromLatin1(expression)));
    }

    // Declared before sc, so it is built first and outlives it. It keeps the message boxes the
    // dialogs raise, for the tests to read back.
    ui::ScriptedPrompts prompts;
    script::ScriptControl sc;
};

} // namespace

TEST_F(ValueDialogs, AnsweredDialogs)
{
    struct Case {
        const char *name;
        const char *setup; // after r is created
        std::function<void(QDialog &)> answer;
        const char *firstFocus;
        bool ok;
        const char *returned;
        const char *typeName;
    };
    // A cancelled dialog gives an empty String, an accepted empty number box the Double 0, so the
    // type name is compared along with the text. The values pass through CStr, which is why
    // numbers and dates are expected as text.
    const Case cases[] = {
        {"an empty box reads 0", "Set r = CreateObject(\"dvUILibrary.RangeValue\")",
         [](QDialog &d) { type(d, QString()); click(d, "cmdOK"); }, "txtValue", true, "0", "Double"},
        {"Enter in the text box is OK", "Set r = CreateObject(\"dvUILibrary.RangeValue\")",
         [](QDialog &d) {
             type(d, "42");
             QTest::keyClick(&child<QLineEdit>(d, "txtValue"), Qt::Key_Return);
         },
         "txtValue", true, "42", "Double"},
        {"Min 2.5 is the bound 2", "Set r = CreateObject(\"dvUILibrary.RangeValue\")\nr.Min = 2.5",
         [](QDialog &d) { type(d, "2.2"); click(d, "cmdOK"); }, "txtValue", true, "2.2", "Double"},
        {"several points", "Set r = CreateObject(\"dvUILibrary.RangeValue\")",
         [](QDialog &d) { type(d, "1.2.3"); click(d, "cmdOK"); }, "txtValue", true, "1.2", "Double"},
        {"only digits and points can be typed", "Set r = CreateObject(\"dvUILibrary.RangeValue\")",
         [](QDialog &d) {
             // The "-", the "a" and the blank are refused, leaving "5". Neither paste key brings
             // in the "-7", the "3" is typed and taken back, and ".5" makes it "5.5".
             QApplication::clipboard()->setText(QStringLiteral("-7"));
             type(d, "-a5 ");
             QLineEdit &box = child<QLineEdit>(d, "txtValue");
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
             QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
             QTest::keyClicks(&box, "3");
             QTest::keyClick(&box, Qt::Key_Backspace);
             QTest::keyClicks(&box, ".5");
             click(d, "cmdOK");
         },
         "txtValue", true, "5.5", "Double"},
        {"Default shown as given, arrows from the clamped value",
         "Set r = CreateObject(\"dvUILibrary.RangeValue\")\nr.Min = -3\nr.Max = 10\nr.Default = 12.5",
         [](QDialog &d) {
             QLineEdit &box = child<QLineEdit>(d, "txtValue");
             // Leaving early keeps the dialog open; the bound in DialogAnswer closes it, so the
             // test goes on to report.
             if (box.text() != QStringLiteral("12.5")) {
                 ADD_FAILURE() << box.text().toStdString();
                 return;
             }
             QWidget &arrows = child<QWidget>(d, "UpDown1");
             // Down goes to 9, the first Up back to 10, and the second changes nothing. The 12.5
             // that was shown plays no part in the steps.
             QTest::keyClick(&arrows, Qt::Key_Down); // from 10, the clamped Default
             QTest::keyClick(&arrows, Qt::Key_Up);
             QTest::keyClick(&arrows, Qt::Key_Up); // stays at the maximum
             EXPECT_EQ(box.text(), QStringLiteral("10"));
             // The arrows go on from the typed value: 0 steps to -1, -2 and -3, and the last two
             // presses stop at the minimum.
             type(d, "0");
             for (int i = 0; i < 5; ++i) QTest::keyClick(&arrows, Qt::Key_Down);
             click(d, "cmdOK");
         },
         "txtValue", true, "-3", "Double"},
        {"slider", "Set r = CreateObject(\"dvUILibrary.SliderValue\")\nr.Default = 50",
         [](QDialog &d) {
             QLabel &label = child<QLabel>(d, "lblValue");
             EXPECT_EQ(label.text(), QStringLiteral("50"));
             // One page step adds 5 here, and the label must follow the slider at once, not just
             // when OK is pressed.
             child<QSlider>(d, "SLD").triggerAction(QAbstractSlider::SliderPageStepAdd);
             EXPECT_EQ(label.text(), QStringLiteral("55"));
             click(d, "cmdOK");
         },
         "cmdOK", true, "55", "Long"},
        {"a date keeps the time of day",
         "Set r = CreateObject(\"dvUILibrary.DateValue\")\nr.Default = \"3/5/2024 2:07:09 PM\"",
         [](QDialog &d) {
             QDateTimeEdit &picker = child<QDateTimeEdit>(d, "dtPick");
             EXPECT_EQ(picker.date(), QDate(2024, 3, 5));
             // Changes the date alone; 2:07:09 PM from the Default has to come back with the new
             // day.
             picker.setDate(QDate(2020, 1, 15));
             click(d, "cmdOK");
         },
         "cmdOK", true, "1/15/2020 2:07:09 PM", "Date"},
        {"a non-date Default", "Set r = CreateObject(\"dvUILibrary.DateValue\")\nr.Default = \"hello\"",
         [](QDialog &d) {
             // Text that is no date falls back to this fixed day at midnight. A date at midnight
             // is written without its time, hence "5/29/2005" as the result.
             EXPECT_EQ(child<QDateTimeEdit>(d, "dtPick").dateTime(), QDateTime(QDate(2005, 5, 29), QTime(0, 0)));
             click(d, "cmdOK");
         },
         "cmdOK", true, "5/29/2005", "Date"},
        {"a time keeps the date",
         "Set r = CreateObject(\"dvUILibrary.TimeValue\")\nr.Default = \"3/5/2024 2:07:09 PM\"",
         [](QDialog &d) {
             // The mirror of the date case: the time is replaced and March 5 comes from the
             // Default.
             child<QDateTimeEdit>(d, "dtPick").setTime(QTime(10, 30, 0));
             click(d, "cmdOK");
         },
         "cmdOK", true, "3/5/2024 10:30:00 AM", "Date"},
        {"an empty List keeps OK disabled", "Set r = CreateObject(\"dvUILibrary.ListValue\")",
         [](QDialog &d) {
             EXPECT_EQ(child<QListWidget>(d, "lstBox").count(), 0);
             EXPECT_FALSE(child<QPushButton>(d, "cmdOK").isEnabled());
             // With no items OK is disabled, so Cancel is the way out here.
             click(d, "cmdCancel");
         },
         "cmdCancel", false, "", "String"},
        {"List pieces untrimmed, Default selects",
         "Set r = CreateObject(\"dvUILibrary.ListValue\")\nr.List = \"red, ,green\"\nr.Default = \"green\"",
         [](QDialog &d) {
             QListWidget &list = child<QListWidget>(d, "lstBox");
             // The text is split at commas and the blanks are kept: "red", " " and "green". The
             // blank item in row 1 can be picked and comes back as a single space.
             EXPECT_EQ(list.count(), 3);
             EXPECT_EQ(list.item(1)->text(), QStringLiteral(" "));
             EXPECT_EQ(list.currentItem(), list.item(2));
             EXPECT_TRUE(child<QPushButton>(d, "cmdOK").isEnabled());
             list.setCurrentRow(1);
             click(d, "cmdOK");
         },
         "cmdCancel", true, " ", "String"},
        {"an empty item gives False", "Set r = CreateObject(\"dvUILibrary.ListValue\")\nr.List = \"a,,b\"",
         [](QDialog &d) {
             QListWidget &list = child<QListWidget>(d, "lstBox");
             EXPECT_TRUE(list.selectedItems().isEmpty()); // Default matches nothing
             // Row 1 is the empty piece between the two commas. Choosing it and pressing OK gives
             // the same result as Cancel, because the value is empty.
             list.setCurrentRow(1);
             click(d, "cmdOK");
         },
         "cmdCancel", false, "", "String"},
        {"Enter in frmList cancels",
         "Set r = CreateObject(\"dvUILibrary.ListValue\")\nr.List = \"a,b\"\nr.Default = \"b\"",
         [](QDialog &d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); }, "cmdCancel", false, "", "String"},
        {"Default matches letter case", "Set r = CreateObject(\"dvUILibrary.ComboValue\")\nr.List = \"a,b\"\nr.Default = \"B\"",
         [](QDialog &d) {
             // "B" does not match the item "b", so nothing is selected and OK answers False.
             EXPECT_EQ(child<QComboBox>(d, "cboList").currentIndex(), -1);
             click(d, "cmdOK");
         },
         "cmdCancel", false, "", "String"},
        {"combo item picked", "Set r = CreateObject(\"dvUILibrary.ComboValue\")\nr.List = \"a,b\"\nr.Default = \"b\"",
         [](QDialog &d) {
             EXPECT_EQ(child<QComboBox>(d, "cboList").currentIndex(), 1);
             click(d, "cmdOK");
         },
         "cmdCancel", true, "b", "String"},
        {"combo edit typed", "Set r = CreateObject(\"dvUILibrary.ComboEditValue\")\nr.List = \"a,b\"\nr.Default = \"zz\"",
         [](QDialog &d) {
             QComboBox &combo = child<QComboBox>(d, "cboList");
             // In the editable box a Default that is not in the list is still shown, and text of
             // the user's own comes back as it was entered.
             EXPECT_EQ(combo.currentText(), QStringLiteral("zz"));
             combo.setEditText(QStringLiteral("typed"));
             click(d, "cmdOK");
         },
         "cmdOK", true, "typed", "String"},
        {"Esc cancels", "Set r = CreateObject(\"dvUILibrary.SliderValue\")",
         [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, "cmdOK", false, "", "String"},
        {"closed by the window manager", "Set r = CreateObject(\"dvUILibrary.RangeValue\")",
         [](QDialog &d) { d.close(); }, "txtValue", false, "", "String"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QString focus;
        run(QString::fromLatin1(k.setup) + QStringLiteral("\nok = r.Execute"), [&](QDialog &d) {
            // The focus has to be read before the answer, which moves it or closes the dialog. It
            // is compared after run() has returned.
            focus = focusName(d);
            // The answer is called from a timer slot, and an exception must not travel through
            // Qt's event loop. It is recorded as a failure, and the dialog it left open is closed
            // by the bound.
            try {
                k.answer(d);
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        });
        EXPECT_EQ(focus, QString::fromLatin1(k.firstFocus));
        EXPECT_EQ(value("ok"), k.ok ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_EQ(value("r.ReturnValue"), QString::fromLatin1(k.returned));
        EXPECT_EQ(value("TypeName(r.ReturnValue)"), QString::fromLatin1(k.typeName));
    }
}

TEST_F(ValueDialogs, DialogWindow)
{
    run(QStringLiteral("Set r = CreateObject(\"dvUILibrary.RangeValue\")\nr.Caption = \"Pick\"\nok = r.Execute"),
        [](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Pick"));
            const Qt::WindowFlags f = d.windowFlags();
            // The window type is a pattern of several bits that shares some with plain dialogs, so
            // it is compared under the mask rather than tested with a single "and".
            EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);
            EXPECT_FALSE(f & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
            // Resizable down to what its layout needs; it opens no smaller than that.
            EXPECT_LT(d.minimumSize().width(), d.maximumSize().width());
            EXPECT_GE(d.width(), d.minimumWidth());
            EXPECT_GE(d.height(), d.minimumHeight());
            EXPECT_TRUE(child<QPushButton>(d, "cmdOK").isDefault());
            EXPECT_EQ(child<QPushButton>(d, "cmdOK").text(), QStringLiteral("&OK"));
            EXPECT_EQ(child<QPushButton>(d, "cmdCancel").text(), QStringLiteral("&Cancel"));
            // Execute returns when the dialog closes, so a test that just looks at it has to end
            // it as well.
            click(d, "cmdCancel");
        });
}

TEST_F(ValueDialogs, CreationValuesComeBackUnchanged)
{
    // A new ComboEditValue shows the text of its creation time and OK returns it.
    run(QStringLiteral("Set r = CreateObject(\"dvUILibrary.ComboEditValue\")\nok = r.Execute"),
        [](QDialog &d) { click(d, "cmdOK"); });
    EXPECT_EQ(value("ok"), QStringLiteral("True"));
    // Compared within the script, since the creation time cannot be known here. The next check
    // adds that the text reads as a date.
    EXPECT_EQ(value("r.ReturnValue = r.Default"), QStringLiteral("True"));
    EXPECT_TRUE(IsDate(sc.eval(QStringLiteral("r.ReturnValue"))));

    // A second Execute starts from the same Default, not from the first result.
    QStringList shown;
    // Builds an answer that notes the text it finds before typing over it. The typed text is kept
    // as a pointer, so it has to be a literal or something else that lives on until the dialog is
    // answered.
    auto answer = [&](const char *typed) {
        return [&shown, typed](QDialog &d) {
            shown << child<QLineEdit>(d, "txtValue").text();
            type(d, QString::fromLatin1(typed));
            click(d, "cmdOK");
        };
    };
    run(QStringLiteral("Set r = CreateObject(\"dvUILibrary.RangeValue\")\nr.Default = 7\nok = r.Execute"), answer("42"));
    EXPECT_EQ(value("r.ReturnValue"), QStringLiteral("42"));
    // Runs the same r again without creating it anew. Had the first result been kept as the
    // starting value, the list would read 7 and 42.
    run(QStringLiteral("ok = r.Execute"), answer("43"));
    EXPECT_EQ(shown, QStringList({"7", "7"}));
    EXPECT_EQ(value("r.ReturnValue"), QStringLiteral("43"));
}

TEST_F(ValueDialogs, OneDialogOfAKindAtATime)
{
    // A script run again from a host timer while the dialog is open: the same kind answers
    // False at once and changes nothing; another kind opens.
    QString nested, other;
    run(QStringLiteral("Set r = CreateObject(\"dvUILibrary.RangeValue\")\nok = r.Execute"), [&](QDialog &d) {
        // Called from within the answer, while the first dialog is open. No DialogAnswer is
        // waiting for it, because it has to return at once without showing anything.
        nested = CStr(sc.eval(QStringLiteral("CreateObject(\"dvUILibrary.RangeValue\").Execute")));
        DialogAnswer inner([](QDialog &s) {
            // Both dialogs have a cmdOK; looking for a slider makes sure the outer one is not
            // closed by mistake.
            if (s.findChild<QSlider *>())
                click(s, "cmdOK");
        });
        sc.addCode(QStringLiteral("Set s = CreateObject(\"dvUILibrary.SliderValue\")\ns.Default = 3\nsok = s.Execute"));
        other = value("s.ReturnValue");
        EXPECT_TRUE(inner.failure.isEmpty()) << inner.failure.toStdString();
        // The outer dialog goes on as before once the inner one has closed, and its own value must
        // arrive untouched by either call.
        type(d, "9");
        click(d, "cmdOK");
    });
    EXPECT_EQ(nested, QStringLiteral("False"));
    EXPECT_EQ(other, QStringLiteral("3"));
    EXPECT_EQ(value("r.ReturnValue"), QStringLiteral("9"));
}

TEST_F(ValueDialogs, JScriptCreatesWithActiveXObject)
{
    // Replaces the language chosen in SetUp before any code is added.
    ASSERT_TRUE(sc.setLanguage(QStringLiteral("JScript")));
    DialogAnswer a([](QDialog &d) {
        child<QComboBox>(d, "cboList").setCurrentIndex(0);
        click(d, "cmdOK");
    });
    ASSERT_TRUE(sc.addCode(QStringLiteral("var r = new ActiveXObject('dvUILibrary.ComboValue');\n"
                                          "r.List = 'one,two';\nvar ok = r.Execute();")))
        << sc.error().description.toStdString();
    EXPECT_TRUE(a.failure.isEmpty()) << a.failure.toStdString();
    EXPECT_EQ(CStr(sc.eval(QStringLiteral("ok"))), QStringLiteral("True"));
    EXPECT_EQ(CStr(sc.eval(QStringLiteral("String(r.ReturnValue)"))), QStringLiteral("one"));
}

TEST_F(ValueDialogs, OutOfBoundsThroughTheInstalledPrompts)
{
    // Checked before a dialog opens: with a second copy of the prompts a real message box would
    // appear and wait for a user.
    if (!promptsOncePerProcess())
        FAIL() << "the prompts live in a static library: the manifest-loaded dialogs would hold a copy of their own";
    struct Case {
        const char *name;
        int min, max;
        QStringList refused; // typed, each refused with the message below
        QStringList messages;
        const char *accepted; // nullptr: Cancel
    };
    const QString over = QStringLiteral("The value entered exceedes the maximum allowed range!");
    const QString under = QStringLiteral("The value entered is lower than the minimum allowed range!");
    // In the second row Min 5 lies above Max 1. 3 breaks both bounds and is reported as too large,
    // so the maximum is tested first; 0 is too small and 9 too large. The 400 nines are beyond the
    // range of a double and still count as too large.
    const Case cases[] = {
        {"above the maximum, then the maximum", 0, 100, {"150"}, {over}, "100"},
        {"Min above Max lets only Cancel end it", 5, 1, {"3", "0", "9"}, {over, under, over}, nullptr},
        {"too large for a number", 0, 100, {QString(400, u'9')}, {over}, "0"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Empties the record, so the number of messages checked at the end belongs to this case
        // alone.
        prompts.clear();
        run(QStringLiteral("Set r = CreateObject(\"dvUILibrary.RangeValue\")\nr.Min = %1\nr.Max = %2\nok = r.Execute")
                .arg(k.min).arg(k.max),
            [&](QDialog &d) {
                for (int i = 0; i < k.refused.size(); ++i) {
                    type(d, k.refused[i]);
                    click(d, "cmdOK");
                    // A refused value keeps the dialog open, and the whole text is left selected,
                    // ready to be typed over.
                    EXPECT_TRUE(d.isVisible());
                    const ui::ScriptedPrompts::Shown box = prompts.lastMessage();
                    EXPECT_EQ(box.title, QStringLiteral("Out of Bounds"));
                    EXPECT_EQ(box.text, k.messages[i]);
                    EXPECT_EQ(box.style, ui::vbOKOnly | ui::vbExclamation);
                    EXPECT_EQ(child<QLineEdit>(d, "txtValue").selectedText(), k.refused[i]);
                }
                if (k.accepted) {
                    type(d, QString::fromLatin1(k.accepted));
                    click(d, "cmdOK");
                } else {
                    click(d, "cmdCancel");
                }
            });
        // One message for each refused value, and none for the accepted one or for Cancel.
        EXPECT_EQ(int(prompts.shown().size()), int(k.refused.size()));
        EXPECT_EQ(value("ok"), k.accepted ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_EQ(value("r.ReturnValue"), k.accepted ? QString::fromLatin1(k.accepted) : QString());
    }
}

TEST_F(ValueDialogs, TheUserTimeIsNotScriptTime)
{
    if (!waitCounterOncePerProcess())
        FAIL() << "the wait counter lives in a static library: the manifest-loaded dialogs would hold a copy of their own";
    // The limit is 300 ms and the dialog stays open for 1000 ms, so the script would run out of
    // time if the wait counted against it.
    sc.setTimeout(300);
    QSignalSpy timeouts(&sc, &script::ScriptControl::timedOut);
    // The loop after the dialog meets the engine's stop check, should the limit have run out.
    run(QStringLiteral("Set r = CreateObject(\"dvUILibrary.SliderValue\")\nok = r.Execute\n"
                       "For i = 1 To 20000\ndone = done + 1\nNext"),
        [](QDialog &d) {
        // The answer returns at once and the click follows later, well within the five-second
        // bound. With the dialog as its context the call is dropped if the dialog is gone by then.
        QTimer::singleShot(1000, &d, [&d] { click(d, "cmdOK"); });
    });
    EXPECT_EQ(timeouts.count(), 0);
    EXPECT_EQ(value("ok"), QStringLiteral("True"));
    // The full count shows that the loop after the dialog ran to its end and was not cut short.
    EXPECT_EQ(value("done"), QStringLiteral("20000"));
}
