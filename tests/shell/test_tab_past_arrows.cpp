// Fields with up-down arrows beside them, in every dialog that has them, opened as the program
// opens them: Tab goes on from the field to the next control (not onto the arrows, unless
// the dialog's order names them), so the digit typed next does not land in the field, and
// Shift+Tab comes back to it. The Up and Down keys in the field step it as the arrows do.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/ScreenTestKit.h"
#include "tests/shell/SessionFileWindow.h"

#include "dvUILibrary/frmRange.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UpDownControl.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "model/modDefaultSession.h"
#include "session/window/frmSession.h"
#include "tools/repeater/frmCommandRepeater.h"
#include "tools/repeater/frmCommandRepeaterConfig.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <functional>

using namespace screentest;

namespace {

QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += " " + w->objectName();
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        name += " \"" + edit->text() + "\"";
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        name += " \"" + button->text() + "\"";
    return name;
}

// Shows the tab page a widget lies on.
void showPageOf(QWidget *w)
{
    for (QWidget *page = w; page && !page->isWindow(); page = page->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(page);
    }
}

using TabPastArrowsTest = FirstStartFixture;

} // namespace

TEST_F(TabPastArrowsTest, TabGoesOnFromEveryFieldWithArrows)
{
    ui::ScriptedPrompts prompts;
    frmMain &w = firstStart();
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    const auto sessionOf = [&](const char *name, qint16 method) -> frmSession & {
        return openSessionFileWindow(QDir(objPreferences.SessionDirectory).filePath(QLatin1String(name) + ".ztf"),
                                     [&](clsSession &s) {
                                         SetSessionDefaults(s);
                                         s.ConnectionMethod = method;
                                         s.sHost = QStringLiteral("127.0.0.1");
                                     });
    };
    frmSession &telnet = sessionOf("telnet", 0);
    frmSession &raw = sessionOf("raw", 8);
    const auto sheet = [](QDialog &d) { return qobject_cast<SessionPropertiesWindow *>(&d); };
    const struct {
        const char *name;
        std::function<void()> open;
        // Brings hidden fields with arrows into view.
        std::function<void(QDialog &)> prepare;
        // The field, and the control Tab must reach from it (nullptr: any other).
        std::function<std::pair<QLineEdit *, QWidget *>(QDialog &)> named;
        bool arrowsAreAStop;
    } cases[] = {
        {"Property sheet, Telnet", [&] { telnet.OpenSessionProperties(); }, {},
         [&](QDialog &d) {
             return std::pair<QLineEdit *, QWidget *>(sheet(d)->txtIPPort, sheet(d)->checkActiveTelnetNegotiation);
         },
         false},
        {"Property sheet, raw TCP", [&] { raw.OpenSessionProperties(); }, {},
         [&](QDialog &d) { return std::pair<QLineEdit *, QWidget *>(sheet(d)->txtIPPort, nullptr); }, false},
        {"Command Repeater Settings", [&] { w.commandRepeater()->ToolClick(QStringLiteral("configrepeater")); },
         [](QDialog &d) {
             auto &config = static_cast<frmCommandRepeaterConfig &>(d);
             config.chkReset->click();
             config.optContinuous[1]->click();
         },
         // Below the delay, past the other timing (its box off while the time option is on): the
         // number of cycles of a fixed playback.
         [](QDialog &d) {
             auto &config = static_cast<frmCommandRepeaterConfig &>(d);
             return std::pair<QLineEdit *, QWidget *>(config.txtDelay, config.txtCycles);
         },
         false},
        {"Log Options", [&] { runCommand(w, "log"); }, {}, {}, false},
        // Its order names the arrows, between the field and the buttons.
        {"Value: Range", [] { dvUILibrary::frmRange().exec(); }, {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int fields = 0;
        bool namedSeen = false;
        const bool shown = whileModal(c.open, [&](QDialog &d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            if (c.prepare)
                c.prepare(d);
            const auto named = c.named ? c.named(d) : std::pair<QLineEdit *, QWidget *>();
            for (ui::UpDownControl *arrows : d.findChildren<ui::UpDownControl *>()) {
                QLineEdit *field = arrows->buddy();
                ASSERT_NE(field, nullptr);
                showPageOf(field);
                if (!field->isVisibleTo(&d) || !field->isEnabled())
                    continue;
                SCOPED_TRACE(nameOf(field).toStdString());
                ++fields;
                field->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000));
                const QString before = field->text();

                QTest::keyClick(field, Qt::Key_Tab);
                if (c.arrowsAreAStop) {
                    EXPECT_EQ(QApplication::focusWidget(), arrows) << nameOf(QApplication::focusWidget()).toStdString();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                QWidget *next = QApplication::focusWidget();
                RecordProperty((std::string(c.name) + ": " + nameOf(field).toStdString()).c_str(),
                               nameOf(next).toStdString());
                EXPECT_NE(next, field) << "Tab stays in the field";
                EXPECT_EQ(qobject_cast<ui::UpDownControl *>(next), nullptr) << "Tab lands on the arrows";
                if (field == named.first) {
                    namedSeen = true;
                    if (named.second) {
                        EXPECT_EQ(next, named.second) << nameOf(next).toStdString();
                    }
                }
                // A digit typed now goes there (the text of a field there is kept as it was).
                auto *nextField = qobject_cast<QLineEdit *>(next);
                const QString nextText = nextField ? nextField->text() : QString();
                if (next)
                    QTest::keyClick(next, Qt::Key_7);
                EXPECT_EQ(field->text(), before) << "the digit typed after Tab went into the field";
                if (nextField)
                    nextField->setText(nextText);

                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                if (c.arrowsAreAStop)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                EXPECT_EQ(QApplication::focusWidget(), field) << nameOf(QApplication::focusWidget()).toStdString();

                // The Up and Down keys step the field as its arrows do.
                arrows->setValue(arrows->minimum());
                field->setText(QString::number(arrows->value()));
                QTest::keyClick(field, Qt::Key_Up);
                EXPECT_EQ(field->text(), QString::number(arrows->minimum() + arrows->singleStep()));
                QTest::keyClick(field, Qt::Key_Down);
                EXPECT_EQ(field->text(), QString::number(arrows->minimum()));
                field->setText(before);
            }
        });
        EXPECT_TRUE(shown) << "the dialog never showed";
        EXPECT_GT(fields, 0) << "no field with arrows";
        EXPECT_TRUE(!c.named || namedSeen) << "the named field was not among them";
    }
}
