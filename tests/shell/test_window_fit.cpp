// Every dialog and tool window of the program, shown offscreen at the default font and at a
// font half as large again: nothing cut, nothing piled up, nothing outside its window. Each
// window is opened the way the program opens it (dialogs shown modally are checked from
// inside their modal loop). A window added to the program is added to the table.

#include "tests/session/properties/SheetFixture.h"
#include "tests/session/window/MainWindowFixture.h"
#include "tests/shell/SessionFileWindow.h"
#include "tests/shell/WindowFitCheck.h"

#include "dvUILibrary/frmCombo.h"
#include "dvUILibrary/frmComboEdit.h"
#include "dvUILibrary/frmDate.h"
#include "dvUILibrary/frmList.h"
#include "dvUILibrary/frmRange.h"
#include "dvUILibrary/frmSlider.h"
#include "dvUILibrary/frmTime.h"
#include "documents/ToolServices.h"
#include "manager/frmManager.h"
#include "manager/frmMoveSession.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/frmDirectory.h"
#include "preferences/frmPreferences.h"
#include "preferences/frmWindowSlot.h"
#include "session/connection/frmPassMode.h"
#include "session/connection/frmSSHAuthentication.h"
#include "session/datapath/frmDebug.h"
#include "session/datapath/frmSendRawFile.h"
#include "session/datapath/frmSendRawFile2.h"
#include "session/datapath/frmSendTextFile.h"
#include "session/display/frmFind.h"
#include "session/properties/frmEditGlobalCommands.h"
#include "session/properties/frmModemHayesSettings.h"
#include "shell/frmASCIIChart.h"
#include "shell/frmAbout.h"
#include "shell/frmMigrate.h"
#include "shell/frmSplash.h"
#include "shell/modStartup.h"
#include "tools/converter/frmColorEditor.h"
#include "tools/converter/frmCustomDataEditor.h"
#include "tools/converter/frmDataConvert.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/library/frmMacroEditor.h"
#include "tools/library/frmVariableManager.h"
#include "tools/repeater/frmCommandRepeater.h"
#include "tools/repeater/frmCommandRepeaterConfig.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Shows window at the size it opens at and lets every layout settle.
void showSettled(QWidget &window)
{
    // The default attributes are kept, so the window takes its own opening size; on a window that
    // is already visible this call changes nothing and only the layout steps below matter.
    window.show();
    // Layout requests are posted events and no event loop runs between these lines, so they are
    // delivered by hand; otherwise the geometry read next could be that of a layout not yet done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window.layout())
        window.layout()->activate();
    // Activating the outer layout can resize children and post requests for their own layouts, so
    // a second delivery is needed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The faults of window as it opens and again at its smallest size.
QStringList openAndSmallest(QWidget &window)
{
    showSettled(window);
    // The smallest size is tried only when the opening size is clean, so a report describes one
    // size and begins with it.
    QStringList out = windowfit::faults(window);
    if (!out.isEmpty())
        return QStringList{QStringLiteral("as opened %1x%2:").arg(window.width()).arg(window.height())} + out;
    // An unset minimum size is 0x0, which QSize counts as valid but also as null; that is why both
    // tests stand here. With 0x0 the layout's minimumSizeHint is taken, while 300x200 set on the
    // window is used as it is.
    const QSize least = window.minimumSize().isValid() && !window.minimumSize().isNull() ? window.minimumSize()
                                                                                       : window.minimumSizeHint();
    window.resize(least);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The window is left at its smallest size when this returns. A caller that checks the same
    // window again has to size it anew first, as the property sheet test does with adjustSize.
    out = windowfit::faults(window);
    if (!out.isEmpty())
        return QStringList{QStringLiteral("at its smallest %1x%2:").arg(window.width()).arg(window.height())} + out;
    return out;
}

using Check = std::function<void(QWidget &)>;

// Runs open, which shows a dialog modally as the program does, and check on the dialog
// from inside its modal loop; the dialog is then rejected, so open returns. False when no
// modal dialog showed.
bool whileModal(const std::function<void()> &open, const Check &check)
{
    // A modal open does not return until its dialog closes, so the check cannot simply follow the
    // call. This filter, installed on the application, notices the dialog's Show event and queues
    // the check to run in the dialog's own event loop.
    class ShowWatch : public QObject
    {
    public:
        explicit ShowWatch(const Check &check) : m_check(check) {}
        // Set only after the check has returned, so it stays false if no modal dialog showed or if
        // the dialog was destroyed before the queued call came.
        bool ran = false;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *dialog = qobject_cast<QDialog *>(watched);
            // The filter sees the events of every object in the application, hence the cast and
            // the modal test. m_seen keeps a second dialog, or a second Show of the same one, from
            // being taken while the first still exists.
            if (event->type() == QEvent::Show && dialog && dialog->isModal() && !m_seen) {
                m_seen = dialog;
                // The filter runs before the dialog has handled its Show event, so the check is
                // put off to the next turn of the event loop. With the dialog as context object,
                // the call is dropped if the dialog is destroyed first.
                QTimer::singleShot(0, dialog, [this, dialog] {
                    m_check(*dialog);
                    ran = true;
                    // Ends the modal loop; without it open would never return and the test would
                    // hang.
                    dialog->reject();
                });
            }
            // False lets the event go on to its receiver, so the dialog shows as usual.
            return false;
        }

    private:
        // A reference, not a copy: the check has to outlive the watch, which holds because both
        // last for the one call of whileModal.
        const Check &m_check;
        QPointer<QDialog> m_seen;
    } watch(check);
    qApp->installEventFilter(&watch);
    open();
    qApp->removeEventFilter(&watch);
    return watch.ran;
}

// The program's main window with its services, a session folder and sessions in it, and
// the windows each opens through the program's own paths.
class WindowFitTest : public MainWindowFixture, public ::testing::WithParamInterface<double>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The preferences are set before the base SetUp, so that whatever it builds already finds
        // the temporary folder and AutoResize off.
        objPreferences.SessionDirectory = dir.path();
        objPreferences.AutoResize = 0;
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // objPreferences outlives the test, so it is put back to defaults; otherwise the next test
        // would start with a folder that is deleted with this fixture.
        objPreferences = clsProgramPreferences();
    }

    frmSession &openSession(const QString &name, const std::function<void(clsSession &)> &edit = {})
    {
        return openSessionFileWindow(dir.filePath(name), edit);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The destructor of f flushes and closes the file on return, so the caller can have the
        // program open the path at once.
        return f.fileName();
    }

    // The table is built once and shared by the tests of both font scales, so a case holds no
    // fixture; it is handed the running one when it is opened.
    struct WindowCase {
        const char *name;
        // Opens the window as the program does and runs check on it while it is open.
        std::function<void(WindowFitTest &, const Check &)> open;
    };

    // The arguments are copied into the returned function, because the table outlives the call
    // that built it. Each run constructs a new T on the stack, and it is destroyed as soon as the
    // check returns.
    template<typename T, typename... Args>
    static std::function<void(WindowFitTest &, const Check &)> made(Args... args)
    {
        return [=](WindowFitTest &, const Check &check) {
            T window(args...);
            check(window);
        };
    }

    // A tool window on the program's links to the session windows.
    template<typename T>
    static std::function<void(WindowFitTest &, const Check &)> onLinks()
    {
        return [](WindowFitTest &, const Check &check) {
            // The links are fetched when the case runs, not when the table is built, so each test
            // gets those of its own run.
            T window(programSessionLinks());
            check(window);
        };
    }

    // The logging options of a session window, edited by edit, as its menu opens them.
    static std::function<void(WindowFitTest &, const Check &)> logOptions(std::function<void(clsSession &)> edit)
    {
        return [edit](WindowFitTest &t, const Check &check) {
            frmSession &w = t.openSession(QStringLiteral("log.ztf"), edit);
            EXPECT_TRUE(whileModal([&] { w.LOG_DATA_TO_FILE(2); }, check));
            w.CloseMe();
            // Several cases open a file of this same name, so the registry has to be empty before
            // the next one starts.
            settle([] { return DocumentRegistry.Count() == 0; });
        };
    }

    // A file sender of the main window sending a file of bytes to a session window; its send
    // is held back while the window is checked.
    using SendEntry = std::function<void(const QString &, ISessionDocument &)> ToolServices::*;
    // The entry is a pointer to a std::function member of ToolServices, so the function installed
    // there at the time of the run is the one called. The sender is captured by reference and used
    // again by the next test, so it must outlive every run of the table.
    static std::function<void(WindowFitTest &, const Check &)> fileSender(SendEntry entry, FileSenderDialog &sender,
                                                                          const QByteArray &bytes)
    {
        return [entry, &sender, bytes](WindowFitTest &t, const Check &check) {
            frmSession &w = t.openSession(QStringLiteral("sender.ztf"));
            const QString file = t.writeFile(QStringLiteral("sent.bin"), bytes);
            EXPECT_TRUE(whileModal([&] { (toolServices().*entry)(file, w); },
                                   [&](QWidget &dialog) {
                                       check(dialog);
                                       // Runs after the check but before whileModal rejects the
                                       // dialog, thus still inside the modal loop.
                                       sender.tmrStart.setEnabled(false);
                                   }));
            w.CloseMe();
            settle([] { return DocumentRegistry.Count() == 0; });
        };
    }

    static const std::vector<WindowCase> &windows();

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
};

const std::vector<WindowFitTest::WindowCase> &WindowFitTest::windows()
{
    // Built on the first call, which comes from inside a running test. Arguments written out in
    // the entries, such as the file sender dialogs, are evaluated then and once only, while the
    // bodies of the lambdas run anew for each test.
    static const std::vector<WindowCase> all = {
        {"About", made<frmAbout>()},
        {"Splash",
         [](WindowFitTest &, const Check &check) {
             frmSplash window(QString(), [] {}, HandOffCommandLine, StartupCommandLine);
             check(window);
         }},
        {"Migrate", made<frmMigrate>(QStringLiteral("/tmp/data"), QStringList{QStringLiteral("/tmp/old")}, QString())},
        {"Preferences", made<frmPreferences>()},
        {"Directory", made<frmDirectory>()},
        {"Window Slot", made<frmWindowSlot>()},
        {"Find", made<frmFind>()},
        {"Edit Global Commands", made<frmEditGlobalCommands>()},
        {"Hayes Settings", made<frmModemHayesSettings>()},
        {"SSH Authentication", made<frmSSHAuthentication>()},
        {"Pass Mode", made<frmPassMode>()},
        {"Send Raw File", made<frmSendRawFile>()},
        {"ASCII Chart", made<frmASCIIChart>()},
        {"Session Manager", made<frmManager>()},
        {"Data Converter", made<frmDataConvert>()},
        {"Custom Data Editor", made<frmCustomDataEditor>()},
        {"Color Editor", made<frmColorEditor>()},
        {"Macro Editor", made<frmMacroEditor>()},
        {"Command Library", onLinks<frmCommandLibrary>()},
        {"Variable Manager", onLinks<frmVariableManager>()},
        {"Command Repeater", onLinks<frmCommandRepeater>()},
        {"Repeater Settings",
         [](WindowFitTest &, const Check &check) {
             // The settings dialog works on a repeater, which is declared first so that it is
             // destroyed last; the repeater itself is not shown here.
             frmCommandRepeater repeater(programSessionLinks());
             frmCommandRepeaterConfig dialog(repeater);
             check(dialog);
         }},
        {"Value: Slider", made<dvUILibrary::frmSlider>()},
        {"Value: Range", made<dvUILibrary::frmRange>()},
        {"Value: List", made<dvUILibrary::frmList>()},
        {"Value: Combo", made<dvUILibrary::frmCombo>()},
        {"Value: Combo Edit", made<dvUILibrary::frmComboEdit>()},
        {"Value: Date", made<dvUILibrary::frmDate>()},
        {"Value: Time", made<dvUILibrary::frmTime>()},
        {"Log Options", logOptions({})},
        {"Log Options: raw data", logOptions([](clsSession &s) { s.LOGRaw = true; })},
        {"Log Options: session time stamps", logOptions([](clsSession &s) { s.TimestampEnabled = true; })},
        {"Debug window",
         [](WindowFitTest &, const Check &check) {
             frmDebug &debug = frmDebug::instance();
             ASSERT_NE(debug.subWindow(), nullptr);
             // The check is given the MDI subwindow around the debug form, so its size and frame
             // are judged, not just the form inside.
             check(*debug.subWindow());
             debug.CloseMe();
             settle([] { return frmDebug::loaded() == nullptr; });
         }},
        {"New Session",
         [](WindowFitTest &, const Check &check) {
             EXPECT_TRUE(
                 whileModal([] { toolServices().newTerminalSession(objPreferences.SessionDirectory, -1); }, check));
         }},
        {"New Web Session",
         [](WindowFitTest &, const Check &check) {
             EXPECT_TRUE(whileModal([] { toolServices().newWebSession(objPreferences.SessionDirectory); }, check));
         }},
        {"Move Session",
         [](WindowFitTest &t, const Check &check) {
             const QString file = t.writeFile(QStringLiteral("moved.ztf"), QByteArray());
             // The dialog shows itself modally when its timer fires.
             EXPECT_TRUE(whileModal(
                 [&] {
                     frmMoveSession::Initialize(file);
                     // Initialize returns before the dialog is up. This wait runs the event loop
                     // in which the timer fires, and the dialog's modal loop runs nested inside
                     // it; the wait ends once the rejected dialog has cleared its instance. If no
                     // dialog ever came up, whileModal would return false and fail the outer
                     // expectation.
                     EXPECT_TRUE(QTest::qWaitFor([] { return frmMoveSession::instance() == nullptr; }, 30000))
                         << "the dialog never showed and closed";
                 },
                 check));
         }},
        {"File Sender: text", fileSender(&ToolServices::sendTextFile, SendTextFileDialog(), "one\r\ntwo\r\n")},
        {"File Sender: raw", fileSender(&ToolServices::sendRawFile2, SendRawFile2Dialog(), QByteArray(5000, 'x'))},
        {"Protocol Transfer: send",
         [](WindowFitTest &t, const Check &check) {
             // Neither this case nor the next closes its session window. A case that waits for
             // DocumentRegistry to become empty therefore has to stand before them in the table.
             frmSession &w = t.openSession(QStringLiteral("serial.ztf"), [](clsSession &s) { s.ConnectionMethod = 1; });
             EXPECT_TRUE(whileModal([&] { w.sendFile(); }, check));
         }},
        {"Protocol Transfer: receive",
         [](WindowFitTest &t, const Check &check) {
             frmSession &w = t.openSession(QStringLiteral("serial.ztf"), [](clsSession &s) { s.ConnectionMethod = 1; });
             EXPECT_TRUE(whileModal([&] { w.receiveFile(); }, check));
         }},
    };
    return all;
}

} // namespace

TEST_P(WindowFitTest, EveryWindowShowsItsControlsWhole)
{
    windowfit::withFontScale(GetParam(), [this] {
        for (const WindowCase &c : windows()) {
            // Names the window in failures raised inside the helpers too, for instance when
            // whileModal finds no dialog.
            SCOPED_TRACE(c.name);
            c.open(*this, [&c](QWidget &window) {
                const QStringList out = openAndSmallest(window);
                // EXPECT keeps the loop going, so one run reports the faults of all windows rather
                // than stopping at the first.
                EXPECT_TRUE(out.isEmpty()) << c.name << ":\n  " << out.join(QStringLiteral("\n  ")).toStdString();
            });
        }
    });
}

// The suffix tells only 1.0 from everything else. A third scale would get the name LargerFont a
// second time, and test names must be unique, so it needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Fonts, WindowFitTest, ::testing::Values(1.0, 1.5),
                         [](const auto &info) { return info.param == 1.0 ? "DefaultFont" : "LargerFont"; });

// The property sheet: every tab with every connection method, as the method's frames show.
class SheetFitTest : public SheetTest, public ::testing::WithParamInterface<double>
{
};

TEST_P(SheetFitTest, EveryTabFitsWithEveryConnectionMethod)
{
    windowfit::withFontScale(GetParam(), [this] {
        clsSession s;
        onSheet(s, [](SessionPropertiesWindow &w) {
            // Guards against an empty or half-filled list, with which the loops below would pass
            // having checked little or nothing; at least six methods are required.
            ASSERT_GT(w.cboProtocol->count(), 5);
            for (int m = 0; m < w.cboProtocol->count(); ++m) {
                w.cboProtocol->setCurrentIndex(m);
                const QString method = w.cboProtocol->itemText(m);
                for (int t = 0; t < w.TabOne1->count(); ++t) {
                    w.TabOne1->setCurrentIndex(t);
                    const QStringList out = openAndSmallest(w);
                    EXPECT_TRUE(out.isEmpty()) << method.toStdString() << ", tab "
                                               << w.TabOne1->tabText(t).toStdString() << ":\n  "
                                               << out.join(QStringLiteral("\n  ")).toStdString();
                    // openAndSmallest leaves a clean sheet at its least size. Going back to the
                    // preferred size lets the next tab be judged from there instead of from the
                    // shrunken window.
                    w.adjustSize();
                }
            }
            w.hide();
        });
    });
}

TEST_F(SheetTest, TheHayesSettingsAreReachableWithASerialMethod)
{
    clsSession s;
    onSheet(s, [](SessionPropertiesWindow &w) {
        for (int m = 0; m < w.cboProtocol->count(); ++m) {
            w.cboProtocol->setCurrentIndex(m);
            // isHidden reads the frame's own state and works before the sheet is shown, whereas
            // isVisible is false for every child of a window not yet on screen.
            if (!w.frameSERIAL->isHidden())
                break;
        }
        // The loop also ends when no method shows the frame, so this tells a match from a list run
        // through in vain.
        ASSERT_FALSE(w.frameSERIAL->isHidden());
        showSettled(w);
        // True only if every parent up to the window is shown as well, so a hidden frame around
        // the button fails here.
        EXPECT_TRUE(w.cmdHayesSettings->isVisible());
        // Being visible does not rule out being squeezed: a height below the minimum hint means
        // the button is cut, and the same goes for the frame checked next.
        EXPECT_GE(w.cmdHayesSettings->height(), w.cmdHayesSettings->minimumSizeHint().height());
        EXPECT_GE(w.frameModemHayes->height(), w.frameModemHayes->minimumSizeHint().height());
        w.hide();
    });
}

INSTANTIATE_TEST_SUITE_P(Fonts, SheetFitTest, ::testing::Values(1.0, 1.5),
                         [](const auto &info) { return info.param == 1.0 ? "DefaultFont" : "LargerFont"; });
