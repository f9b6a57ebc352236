// Saving the property sheet: what OK takes back into the session, when a reconnect is
// asked for, the file and the window that applies the settings.

#include "tests/documents/FakeDocuments.h"
#include "tests/session/properties/SheetFixture.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/automation/Conversions.h"
#include "model/SessionMemberInfo.h"
#include "session/properties/SessionFieldMap.h"
#include "model/modSessionFile.h"
#include "model/LogonMethods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>

namespace {

// A session window that records what it is asked to apply, and whether the file was
// already written by then.
class ApplyingWindow : public FakeSessionDocument
{
public:
    explicit ApplyingWindow(QStringList &log) : FakeSessionDocument(log) {}
    void ApplySessionProperties(const SessionRef &objSess) override
    {
        // Keeps the bare address to compare identities. It holds no count on the session, so the
        // pointer must not be followed after the test has released its own reference.
        applied.append(objSess.get());
        // QFileInfo gives size 0 for a file that does not exist, so a value above 0 proves that
        // the file was written before the window was asked to apply.
        fileSizeAtApply = QFileInfo(objSess->sSessionFile).size();
    }
    QList<clsSession *> applied;
    // Stays at -1 until the window has been asked to apply something.
    qint64 fileSizeAtApply = -1;
};

// Returns 1 to maxLength characters, never an empty text: the upper bound of bounded is exclusive,
// hence the + 1.
QString randomText(QRandomGenerator &rng, int maxLength = 12)
{
    // Holds no blank, quote or "|". Fields that are trimmed and start commands that are split at
    // "||" therefore come back unchanged.
    static const QString letters = QStringLiteral("abcXYZ019_-.");
    QString text;
    const int length = rng.bounded(1, maxLength + 1);
    for (int i = 0; i < length; ++i)
        text += letters.at(rng.bounded(letters.size()));
    return text;
}

// The logon codes each method's list offers (a stored code it does not offer is shown and
// saved as "-DISABLED-").
QList<qint32> offeredLogons(qint32 method)
{
    // Must agree with the lists the sheet fills for each method. A code drawn from outside its
    // list would be saved as disabled, and the round trip would fail for a reason that lies in the
    // test data.
    switch (method) {
    case 0: return {lmDisabled, lmPasswordAtConnection, lmPasswordAsText};
    case 9:
    case 10:
    case 11: return {lmDisabled, lmPasswordAtConnection, lmPrivateKey, lmPrivateKeyAndPassword};
    case 2:
    case 3:
    case 4: return {lmDisabled, lmPasswordAtConnection};
    case 1:
    case 12:
    case 13: return {lmDisabled, lmPasswordAsText};
    default: return {lmDisabled};
    }
}

// Fills s with values the sheet can show: every member drawn by its kind, then the members
// whose controls offer a fixed set of values drawn from that set.
void randomSession(clsSession &s, quint32 seed, const QString &file)
{
    // The seed fixes the whole sequence, so two calls with the same seed and file give equal
    // sessions, which the round-trip test needs. Adding or moving a draw changes the values after
    // it for the same seed.
    QRandomGenerator rng(seed);
    for (const SessionMemberInfo &m : SessionMemberInfo::all()) {
        // The field is a pointer to member whose type depends on the setting. The visitor derives
        // T from it and compiles the matching branch, so a text is never assigned to a number.
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(s.*field)>;
                if constexpr (std::is_same_v<T, QString>)
                    s.*field = randomText(rng);
                else if constexpr (std::is_same_v<T, bool>)
                    s.*field = rng.bounded(2) == 1;
                else if constexpr (std::is_same_v<T, std::int16_t>)
                    s.*field = std::int16_t(rng.bounded(-32768, 32768));
                else if (m.kind == SessionMemberInfo::Port)
                    s.*field = std::int32_t(rng.bounded(65536));
                else
                    s.*field = std::int32_t(rng.generate());
            },
            m.field);
    }
    // The assignments from here on replace values of the general draw that the sheet could not
    // show or give back, so they have to follow the loop.
    s.sSessionFile = file;
    s.ConnectionMethod = std::int16_t(rng.bounded(17));
    // Depends on the method chosen just above: code 0 allows three logon codes, code 10 four, and
    // code 16 leaves only lmDisabled.
    const QList<qint32> logons = offeredLogons(s.ConnectionMethod);
    s.SSHAuthenticationMethod = logons.at(rng.bounded(logons.size()));
    // Saving sets the flag from the logon method, so a flag drawn on its own would come back
    // changed in some runs.
    s.bAutoLogon = s.SSHAuthenticationMethod != lmDisabled;
    s.lPort = std::int32_t(rng.generate());
    // The two ports the fixture offers.
    s.ComPort = rng.bounded(2) ? 1 : 3;
    s.ComBaud = rng.bounded(1, 1000000);
    s.ComParity = std::int16_t(rng.bounded(5));
    // The upper bound is exclusive: 4 to 8 data bits here, 1 or 2 stop bits below.
    s.ComDataBits = std::int16_t(rng.bounded(4, 9));
    s.ComStopBits = std::int16_t(rng.bounded(1, 3));
    s.ComFlowControl = std::int16_t(rng.bounded(8));
    s.TerminalEmulation = std::int16_t(rng.bounded(4));
    s.ProxyType = std::int16_t(rng.bounded(6));
    s.modemIndex = std::int16_t(rng.bounded(2));
    // Taken from the same index, so name and index describe one modem and saving has nothing to
    // correct.
    s.ModemName = ModemNameList.at(s.modemIndex);
    s.sPostProcessingScript.clear(); // the script list is empty here
    s.sPostProcessingLanguage = rng.bounded(2) ? QStringLiteral("VBScript") : QStringLiteral("JScript");
    QStringList commands;
    // Draws 0 to 3 commands; the count is drawn once, as the loop starts.
    for (int i = rng.bounded(4); i > 0; --i)
        commands << randomText(rng);
    // Writes the form the sheet saves: two commands give "||a||b". No commands give an empty text,
    // not a lone separator.
    s.sLocalStartCommands = commands.isEmpty() ? QString() : QStringLiteral("||") + commands.join(QStringLiteral("||"));
    // Case sensitivity without auto-complete shows as the first list entry, so it would be lost on
    // saving. It is kept only where auto-complete is on.
    s.bAutoCompleteCaseSensitive = s.bAutoCompleteEnabled && s.bAutoCompleteCaseSensitive;
    // Starts at 1 because a size of 0 or less is replaced by the defaults 25 and 80 when the sheet
    // loads.
    s.TerminalRows = std::int16_t(rng.bounded(1, 32768));
    s.TerminalColumns = std::int16_t(rng.bounded(1, 32768));
    // Stays within 5 to 20000, the limits a saved backlog is brought into.
    s.TerminalBackLog = std::int16_t(rng.bounded(5, 20001));
    // A check box has two states and can stand for two heights only. A stored 1 would also show as
    // checked, so it is not drawn here.
    s.TerminalCursorHeight = rng.bounded(2) ? 2 : 0;
    s.TimestampLineDelimiter = QList<qint32>{0, 1, 2, -1}.at(rng.bounded(4));
    s.lBackgroundColor = std::int32_t(rng.bounded(0x1000000));
    s.lForegroundColor = std::int32_t(rng.bounded(0x1000000));
    // From 4 up, since the preview refuses size 3.
    s.nFontSize = std::int16_t(rng.bounded(4, 40));
    s.sFontName = rng.bounded(2) ? QStringLiteral("Courier New") : QStringLiteral("DejaVu Sans Mono");
    // The formats the list offers; another value, such as 3, leaves it without a selection.
    s.nLineNumberFormat = std::int16_t(QList<int>{2, 8, 10, 16}.at(rng.bounded(4)));
    s.sLineNumberStart = QString::number(std::int32_t(rng.generate()));
}

// Extends the load fixture with the OK path and with document windows that can be found by their
// ID. The base fixture's onSheet ends in Cancel, confirm ends in OK.
class SheetSaveTest : public SheetTest
{
protected:
    void TearDown() override
    {
        // The registry holds plain pointers to windows owned by this fixture. It is emptied here,
        // before the members are destroyed, so no entry outlives its window.
        DocumentWindows.reset();
        SheetTest::TearDown();
    }

    // Loads s on the sheet, lets edit change the window, and confirms with OK.
    void confirm(clsSession &s, qint32 parentIDX, const std::function<void(SessionPropertiesWindow &)> &edit = {})
    {
        bool shown = false;
        // Set anew at each call because it refers to this call's shown and edit. OK is pressed
        // inside the hook, so the sheet is already closed when LoadSession returns.
        frmSessionProperties::setShowHook([&](frmSessionProperties &sheet) {
            shown = true;
            // An empty std::function throws when it is called, so a test that changes nothing can
            // leave the argument out.
            if (edit)
                edit(*sheet.window());
            sheet.cmdDone_Click();
        });
        SessionProperties().LoadSession(s, parentIDX);
        // Without this check a load that failed to show the sheet could pass as a session that
        // came back unchanged.
        EXPECT_TRUE(shown);
        EXPECT_EQ(SessionProperties().window(), nullptr);
    }

    // A window in the registry at its own DocumentID.
    ApplyingWindow &openWindow()
    {
        auto *window = new ApplyingWindow(log);
        // The fixture owns the window through a unique_ptr, so the returned reference stays valid
        // when the vector grows.
        windows.emplace_back(window);
        // The ID must be set before put: the sheet gets it as parent index and looks the window up
        // under it.
        window->DocumentID = DocumentWindows.freeSlot();
        DocumentWindows.put(window->DocumentID, window);
        return *window;
    }

    // Declared before windows and so destroyed after them; the windows are constructed with a
    // reference to it.
    QStringList log;
    std::vector<std::unique_ptr<ApplyingWindow>> windows;
};

// A round trip over 200 drawn sessions: load, press OK without an edit, and compare the session
// member by member with an untouched twin. It also checks the order of file and window and that
// nothing asks for a reconnect.
TEST_F(SheetSaveTest, UnchangedSheetGivesBackEverySettingRewritesTheFileAndAppliesOnce)
{
    ui::ScriptedPrompts prompts;
    ApplyingWindow &window = openWindow();
    const QString file = dir.filePath(QStringLiteral("round.ses"));
    for (quint32 seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        // Deleted for each seed, so the size seen at apply time cannot come from the round before.
        QFile::remove(file);
        // The sheet edits a live window's own counted object.
        clsSession before;
        const SessionRef after = SessionRef::create();
        randomSession(before, seed, file);
        randomSession(*after, seed, file);
        window.applied.clear();

        confirm(*after, window.DocumentID);

        // Compares as text, so members of different types go through one loop, and a failure names
        // the member.
        for (const SessionMemberInfo &m : SessionMemberInfo::all())
            EXPECT_EQ(automation::CStr(m.value(*after)), automation::CStr(m.value(before))) << m.member.toStdString();
        EXPECT_FALSE(SessionProperties().ReconnectRequired);
        ASSERT_EQ(window.applied.size(), 1);
        // The window must be given the very object that was edited; an equal copy would fail.
        EXPECT_EQ(window.applied.first(), after.get());
        EXPECT_GT(window.fileSizeAtApply, 0);
        clsSession reread;
        ASSERT_TRUE(ReadSessionFile(reread, file)) << prompts.lastMessage().text.toStdString();
        // A text and a number stand for the file's content; the full comparison was made on the
        // object in memory above.
        EXPECT_EQ(reread.sHost, before.sHost);
        EXPECT_EQ(reread.TerminalBackLog, before.TerminalBackLog);
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
        // One failing seed is enough to look into, so the loop stops before later seeds repeat the
        // same message.
        if (HasFailure())
            break;
    }
}

// One edit of the sheet and what it leaves in the session.
struct SaveCase {
    const char *name;
    // Applied after the drawn values, so it overrides them.
    std::function<void(clsSession &)> given;
    std::function<void(SessionPropertiesWindow &)> edit;
    std::function<void(const clsSession &)> expect;
    // Expected state of ReconnectRequired after OK. It can be true where the stored value stayed
    // the same, as with an emptied port field.
    bool reconnect;
};

TEST_F(SheetSaveTest, EditsAreStoredConvertedAndAskForAReconnectOnlyForConnectionSettings)
{
    const auto none = [](clsSession &) {};
    // Each case makes one edit, or a few related ones, and checks the members concerned. Text that
    // is no valid number mostly leaves the stored value alone, but the backlog, rows, columns and
    // history count fall back to a value of their own.
    const QList<SaveCase> cases = {
        {"user name only", none, [](auto &w) { w.txtLogonUserName->setText(QStringLiteral("root")); },
         [](const clsSession &s) { EXPECT_EQ(s.sUsername, QStringLiteral("root")); }, true},
        {"auto connect only", [](clsSession &s) { s.bAutoConnect = false; },
         [](auto &w) { w.chkAutoConnect->setChecked(true); }, [](const clsSession &s) { EXPECT_TRUE(s.bAutoConnect); },
         false},
        {"port emptied", [](clsSession &s) { s.lPort = 23; }, [](auto &w) { w.txtIPPort->clear(); },
         [](const clsSession &s) { EXPECT_EQ(s.lPort, 23); }, true},
        {"port 23.4", [](clsSession &s) { s.lPort = 23; },
         [](auto &w) { w.txtIPPort->setText(QStringLiteral("23.4")); },
         [](const clsSession &s) { EXPECT_EQ(s.lPort, 23); }, true},
        {"port with blanks", [](clsSession &s) { s.lPort = 23; },
         [](auto &w) { w.txtIPPort->setText(QStringLiteral(" 2323 ")); },
         [](const clsSession &s) { EXPECT_EQ(s.lPort, 2323); }, true},
        {"proxy port 40000",
         [](clsSession &s) {
             // Fixes the method so the result does not depend on what the seed drew. Port 40000
             // fits an unsigned 16-bit number but not a signed one, where it would turn into
             // -25536.
             s.ConnectionMethod = 0;
             s.ProxyPort = 8080;
         },
         [](auto &w) { w.txtProxyPort->setText(QStringLiteral("40000")); },
         [](const clsSession &s) { EXPECT_EQ(s.ProxyPort, 40000); }, true},
        {"proxy port 70000",
         [](clsSession &s) {
             // 70000 lies above 65535, so the stored 8080 stays. A reconnect is still asked for,
             // since the field was changed.
             s.ConnectionMethod = 0;
             s.ProxyPort = 8080;
         },
         [](auto &w) { w.txtProxyPort->setText(QStringLiteral("70000")); },
         [](const clsSession &s) { EXPECT_EQ(s.ProxyPort, 8080); }, true},
        {"udp and tcp-server ports above 32767", [](clsSession &s) { s.ConnectionMethod = 15; },
         [](auto &w) {
             w.txtUdpPort[0]->setText(QStringLiteral("50000"));
             w.txtUdpPort[1]->setText(QStringLiteral("65535"));
             w.txtTcpServerPort->setText(QStringLiteral("40001"));
         },
         [](const clsSession &s) {
             EXPECT_EQ(s.UDPRemotePort, 50000);
             EXPECT_EQ(s.UDPLocalPort, 65535);
             EXPECT_EQ(s.TCPLocalPort, 40001);
         },
         true},
        {"baud letters",
         [](clsSession &s) {
             s.ConnectionMethod = 1;
             s.ComBaud = 9600;
         },
         [](auto &w) { w.comboBaud->setEditText(QStringLiteral("fast")); },
         [](const clsSession &s) { EXPECT_EQ(s.ComBaud, 9600); }, true},
        {"lower-case com port",
         [](clsSession &s) {
             s.ConnectionMethod = 1;
             s.ComPort = 3;
         },
         [](auto &w) {
             // Adds an entry the sheet would not make itself. Its lower-case prefix is not taken
             // for a port, so 0 is stored and the earlier 3 is not kept.
             w.comboPort->addItem(QStringLiteral("com3"));
             w.comboPort->setCurrentIndex(w.comboPort->count() - 1);
         },
         [](const clsSession &s) { EXPECT_EQ(s.ComPort, 0); }, true},
        {"start commands a, b", none, [](auto &w) { w.txtCustomCommands->setPlainText(QStringLiteral("a\nb")); },
         [](const clsSession &s) { EXPECT_EQ(s.sLocalStartCommands, QStringLiteral("||a||b")); }, false},
        {"start commands with a final break", none,
         [](auto &w) { w.txtCustomCommands->setPlainText(QStringLiteral("a\nb\n")); },
         [](const clsSession &s) { EXPECT_EQ(s.sLocalStartCommands, QStringLiteral("||a||b||")); }, false},
        {"start commands empty", [](clsSession &s) { s.sLocalStartCommands = QStringLiteral("||x"); },
         [](auto &w) { w.txtCustomCommands->clear(); },
         [](const clsSession &s) { EXPECT_EQ(s.sLocalStartCommands, QString()); }, false},
        {"backlog 0", none, [](auto &w) { w.txtBacklog->setText(QStringLiteral("0")); },
         [](const clsSession &s) { EXPECT_EQ(s.TerminalBackLog, 5); }, false},
        {"backlog letters", none, [](auto &w) { w.txtBacklog->setText(QStringLiteral("lots")); },
         [](const clsSession &s) { EXPECT_EQ(s.TerminalBackLog, 5); }, false},
        {"backlog 25000", none, [](auto &w) { w.txtBacklog->setText(QStringLiteral("25000")); },
         [](const clsSession &s) { EXPECT_EQ(s.TerminalBackLog, 20000); }, false},
        {"backlog 10^6", none, [](auto &w) { w.txtBacklog->setText(QStringLiteral("1000000")); },
         [](const clsSession &s) { EXPECT_EQ(s.TerminalBackLog, 20000); }, false},
        {"backlog 300", none, [](auto &w) { w.txtBacklog->setText(QStringLiteral("300")); },
         [](const clsSession &s) { EXPECT_EQ(s.TerminalBackLog, 300); }, false},
        {"rows 0, columns -4", none,
         [](auto &w) {
             w.txtRows->setText(QStringLiteral("0"));
             w.txtColumns->setText(QStringLiteral("-4"));
         },
         [](const clsSession &s) {
             EXPECT_EQ(s.TerminalRows, 25);
             EXPECT_EQ(s.TerminalColumns, 80);
         },
         false},
        {"reconnect timer empty, history count empty",
         [](clsSession &s) {
             // Both members start at 9 to show that empty fields are treated differently: the
             // timer keeps its 9, the history count becomes 0.
             s.nRebootReconnectTimer1 = 9;
             s.nBufferSendCommandHistoryCount = 9;
         },
         [](auto &w) {
             w.txtReconnect[0]->clear();
             w.txtCommandBufferHistoryCount->clear();
         },
         [](const clsSession &s) {
             EXPECT_EQ(s.nRebootReconnectTimer1, 9);
             EXPECT_EQ(s.nBufferSendCommandHistoryCount, 0);
         },
         false},
        {"private key", [](clsSession &s) { s.ConnectionMethod = 10; },
         [](auto &w) { w.cboAuth->setCurrentText(QStringLiteral("Private Key")); },
         [](const clsSession &s) {
             // The logon method sets the flag as well: on for a private key here, off for the
             // disabled entry in the next case. Neither change asks for a reconnect.
             EXPECT_EQ(s.SSHAuthenticationMethod, lmPrivateKey);
             EXPECT_TRUE(s.bAutoLogon);
         },
         false},
        {"logon disabled",
         [](clsSession &s) {
             s.ConnectionMethod = 0;
             s.SSHAuthenticationMethod = lmPasswordAtConnection;
         },
         [](auto &w) { w.cboAuth->setCurrentText(QStringLiteral("-DISABLED-")); },
         [](const clsSession &s) {
             EXPECT_EQ(s.SSHAuthenticationMethod, lmDisabled);
             EXPECT_FALSE(s.bAutoLogon);
         },
         false},
        {"no auto-complete entry",
         [](clsSession &s) {
             s.bAutoCompleteEnabled = true;
             s.bAutoCompleteCaseSensitive = true;
         },
         [](auto &w) { w.cboAutoComplete->setCurrentIndex(-1); },
         [](const clsSession &s) {
             EXPECT_FALSE(s.bAutoCompleteEnabled);
             EXPECT_FALSE(s.bAutoCompleteCaseSensitive);
         },
         false},
        {"preview font size 3", [](clsSession &s) { s.nFontSize = 11; }, [](auto &w) { w.RT->setFontSize(3); },
         [](const clsSession &s) { EXPECT_EQ(s.nFontSize, 11); }, false},
        {"no time-stamp button", [](clsSession &s) { s.TimestampLineDelimiter = 2; },
         [](auto &w) {
             // Qt ignores setChecked(false) on the checked button of an exclusive group, so
             // clearing the selection goes through SetOption. With no button on, the stored 2 has
             // to stay.
             for (QRadioButton *b : w.optTimestampLineDelimiter)
                 SetOption(b, false);
         },
         [](const clsSession &s) { EXPECT_EQ(s.TimestampLineDelimiter, 2); }, false},
        {"pass phrase kept whole", none, [](auto &w) { w.txtPassphrase->setText(QStringLiteral(" a b ")); },
         [](const clsSession &s) { EXPECT_EQ(s.PrivateKeyPassphrase, QStringLiteral(" a b ")); }, false},
        {"trimmed fields lose their blanks only", [](clsSession &s) { s.ConnectionMethod = 15; },
         [](auto &w) {
             // Trimming takes blanks from both ends and stops at the tab, which stays part of the
             // path. The pass phrase in the case before is not trimmed at all.
             w.txtPrivateKey->setText(QStringLiteral("  /k/id\t "));
             w.txtUdp[0]->setText(QStringLiteral(" host "));
         },
         [](const clsSession &s) {
             EXPECT_EQ(s.PrivateKeyFile, QStringLiteral("/k/id\t"));
             EXPECT_EQ(s.UDPRemoteAddress, QStringLiteral("host"));
         },
         true},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        clsSession s; // a session the sheet shows as it is, then the case's own values
        // Seed 7 gives the cases the same showable starting point, so differences after OK come
        // from given and edit.
        randomSession(s, 7, dir.filePath(QStringLiteral("case.ses")));
        c.given(s);
        confirm(s, -1, c.edit);
        c.expect(s);
        EXPECT_EQ(SessionProperties().ReconnectRequired, c.reconnect);
    }
}

TEST_F(SheetSaveTest, StrictNumbersFollowTheUsersLocale)
{
    const QLocale saved;
    // German writes the point as thousands separator, so "115.200" reads as 115200.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    clsSession s;
    randomSession(s, 7, dir.filePath(QStringLiteral("locale.ses")));
    // Differs from the expected result, so a refused entry, which leaves the stored rate, would be
    // noticed.
    s.ComBaud = 9600;
    confirm(s, -1, [](SessionPropertiesWindow &w) { w.comboBaud->setEditText(QStringLiteral("115.200")); });
    // The default locale belongs to the whole process. It is put back before the check, so later
    // tests read numbers as before.
    QLocale::setDefault(saved);
    EXPECT_EQ(s.ComBaud, 115200);
}

TEST_F(SheetSaveTest, TheFileIsWrittenWithoutAWindowAndAClosedWindowIsPassedOverSilently)
{
    ui::ScriptedPrompts prompts;
    ApplyingWindow &window = openWindow();
    const qint32 closedID = window.DocumentID;
    // Takes the window out of the registry while the object lives on. Its ID now leads nowhere, as
    // after the user has closed the document, and the object can still be asked whether it was
    // applied to.
    DocumentWindows.clear(closedID);

    // No window at all and a window that has gone: in both cases the file must be written without
    // a message.
    for (const qint32 parent : {qint32(-1), closedID}) {
        SCOPED_TRACE(parent);
        clsSession s;
        s.sSessionFile = dir.filePath(QStringLiteral("alone%1.ses").arg(parent));
        confirm(s, parent);
        EXPECT_TRUE(QFileInfo::exists(s.sSessionFile));
    }
    EXPECT_TRUE(window.applied.isEmpty());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SheetSaveTest, AFailedWriteIsReportedByTheWriterAndTheWindowStillApplies)
{
    ui::ScriptedPrompts prompts;
    ApplyingWindow &window = openWindow();
    // A plain file where the session's path needs a directory makes the write fail on any account,
    // which read-only permissions would not do for an administrator.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SessionRef s = SessionRef::create();
    s->sSessionFile = dir.filePath(QStringLiteral("blocker/x.ses"));
    confirm(*s, window.DocumentID, [](SessionPropertiesWindow &w) { w.txtTelnetHost->setText(QStringLiteral("h")); });
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("File Error"));
    // A failed write does not stop the save: the window is still asked to apply, and the session
    // keeps the new host in memory although no file holds it.
    EXPECT_EQ(window.applied.size(), 1);
    EXPECT_EQ(s->sHost, QStringLiteral("h"));
}

TEST_F(SheetSaveTest, CancelChangesNothing)
{
    clsSession s;
    s.sSessionFile = dir.filePath(QStringLiteral("cancel.ses"));
    s.sHost = QStringLiteral("before");
    onSheet(s, [](SessionPropertiesWindow &w) { w.txtTelnetHost->setText(QStringLiteral("after")); });
    EXPECT_EQ(s.sHost, QStringLiteral("before"));
    // The path was set but nothing written there, so Cancel leaves the disk alone as well as the
    // session.
    EXPECT_FALSE(QFileInfo::exists(s.sSessionFile));
    EXPECT_FALSE(SessionProperties().ReconnectRequired);
}

} // namespace
