// The command box of a session window in the real main window, typed into as a user types:
// a session opened again (from its file, or through quick connect) starts with an empty box
// and its history in the list; a line typed at a password prompt is sent and kept nowhere;
// the Edit menu's keys act on the box's selection.
#include "tests/session/window/MainWindowFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modOpen.h"
#include "manager/modQuickConnect.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionConnection.h"
#include "session/window/frmSession.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using peers::TestAccount;

QStringList listOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

class CommandBoxTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        objPreferences.ConfigurationDirectory = folder.path();
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        objPreferences.ConfigurationDirectory.clear();
    }

    QString quickConnectFile() const { return folder.path() + "/QuickConnect.xml"; }

    // A raw TCP session to the recording peer, its history kept with it.
    QString writeSession(const QString &name, const QString &history)
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = folder.path() + "/" + name;
        s->ConnectionMethod = 8;
        s->sHost = "127.0.0.1";
        s->lPort = peer.port();
        s->bBufferSendCommands = true;
        s->nBufferSendCommandHistoryCount = 10;
        s->sLastCommands = history;
        EXPECT_TRUE(WriteSessionFile(*s));
        return s->sSessionFile;
    }

    // The quick-connect template, its history kept with it.
    void writeQuickConnectTemplate(const QString &history)
    {
        SessionRef s = SessionRef::create();
        LoadDefaultSession(s);
        s->sSessionFile = quickConnectFile();
        s->bAutoConnect = false;
        s->bBufferSendCommands = true;
        s->nBufferSendCommandHistoryCount = 10;
        s->sLastCommands = history;
        ASSERT_TRUE(WriteSessionFile(*s));
    }

    frmSession *openFile(const QString &path)
    {
        OpenDocumentFile(path);
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(path)));
    }

    frmSession *openQuickConnect(const QString &target)
    {
        const qint32 before = DocumentRegistry.Count();
        OpenQuickConnectSession(qcTelnet, target);
        if (DocumentRegistry.Count() != before + 1)
            return nullptr;
        return dynamic_cast<frmSession *>(DocumentWindows(LastDocumentID));
    }

    // Connects w and waits until the peer has its client.
    static bool connect(frmSession *w, peers::RecordingPeer &recorder)
    {
        const int before = recorder.clients();
        return w->CONNECTION_STATE(1) == 1 && QTest::qWaitFor([&] { return recorder.clients() > before; }, 10000)
               && QTest::qWaitFor([&] { return w->connection().networkClient().state() == NetworkClient::Connected; },
                                  10000);
    }

    // Closes w through its own close (which saves its session) and waits until it is gone.
    static bool close(frmSession *w)
    {
        QPointer<frmSession> window(w);
        w->CloseMe();
        return QTest::qWaitFor([&] { return window.isNull(); }, 10000);
    }

    static QComboBox &box(frmSession *w) { return *w->widgets().cbCMD; }

    // Types text into the command box and sends it with Enter.
    static void typeLine(frmSession *w, const QString &text)
    {
        box(w).setFocus();
        QTest::keyClicks(&box(w), text);
        QTest::keyClick(&box(w), Qt::Key_Return);
    }

    static QString shown(frmSession *w) { return QString::fromLatin1(w->RT()->text()); }

    static SessionRef readBack(const QString &path)
    {
        SessionRef s = SessionRef::create();
        EXPECT_TRUE(ReadSessionFile(*s, path));
        return s;
    }

    QTemporaryDir folder;
    peers::RecordingPeer peer;
    ui::ScriptedPrompts prompts;
};

// Send two commands, close the window, open the session again: the box is empty, the two
// commands are in the list (Up brings the newest back), and a command typed then goes out
// alone. A session file and the quick-connect template alike.
TEST_F(CommandBoxTest, AReopenedSessionStartsEmptyAndSendsOnlyWhatIsTyped)
{
    const QString file = writeSession("lab.ztf", QString());
    writeQuickConnectTemplate(QString());
    const QString target = QString("telnet://127.0.0.1:%1").arg(peer.port());
    const struct {
        const char *name;
        std::function<frmSession *()> open;
    } ways[] = {
        {"session file", [&] { return openFile(file); }},
        {"quick-connect Telnet", [&] { return openQuickConnect(target); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        frmSession *w = way.open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(connect(w, peer));
        typeLine(w, "line one");
        typeLine(w, "line two");
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.bytes().contains("line two"); }, 10000));
        ASSERT_TRUE(close(w));

        w = way.open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(box(w).currentText(), "");
        EXPECT_EQ(box(w).currentIndex(), -1);
        EXPECT_EQ(listOf(box(w)), QStringList({"line two", "line one"}));
        ASSERT_TRUE(connect(w, peer));
        peer.clear();
        // The history is one Up away, and Down leaves it again.
        box(w).setFocus();
        QTest::keyClick(&box(w), Qt::Key_Up);
        EXPECT_EQ(box(w).currentText(), "line two");
        QTest::keyClick(&box(w), Qt::Key_Down);
        EXPECT_EQ(box(w).currentText(), "");

        typeLine(w, "abc");
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.bytes().contains("abc\r"); }, 10000));
        EXPECT_EQ(peer.bytes().count("abc"), 1) << peer.bytes().toStdString();
        EXPECT_FALSE(peer.bytes().contains("line")) << peer.bytes().toStdString();
        EXPECT_EQ(listOf(box(w)), QStringList({"abc", "line two", "line one"}));
        ASSERT_TRUE(close(w));
        peer.clear();
    }
}

// A line sent while the peer's last line asks for a password, a pass phrase or a PIN goes
// out but stays out of the list and of the saved session; the other lines are kept.
TEST_F(CommandBoxTest, ALineTypedAtAPasswordPromptIsSentAndKeptNowhere)
{
    const QString file = writeSession("lab.ztf", "||earlier");
    frmSession *w = openFile(file);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w, peer));
    const struct {
        QList<QByteArray> prompt; // as the peer sends it, piece by piece
        bool secret;
        const char *typed = nullptr; // a line of its own, else one numbered after the case
    } cases[] = {
        {{"login: "}, false},
        {{"\r\nPassword:"}, true},
        {{"\r\n$ "}, false},
        {{"\r\nroot@host's password: "}, true},
        {{"\r\nPASSWORD: "}, true},
        {{"\r\nEnter passphrase for key '/home/ann/.ssh/id_ed25519': "}, true},
        {{"\r\nEnter pass phrase for server.key:"}, true},
        {{"\r\nEnter PIN: "}, true},
        {{"\r\nPIN:"}, true},
        {{"\r\n[sudo] password for ann: "}, true},
        // A prompt that comes in pieces, after Telnet's CR NUL.
        {{QByteArray("\r\0Pass", 6), "word: "}, true},
        {{"\r\nLast password change: Jan 1\r\n$ "}, false},
        {{"\r\nPassword changed.\r\n> "}, false},
        // A prompt without a colon, or with a question mark.
        {{"\r\nEnter PIN "}, true},
        {{"\r\nPassword"}, true},
        {{"\r\nenter pin"}, true},
        {{"\r\nPassphrase? "}, true},
        {{"\r\nEnter PIN for 'token':"}, true},
        // The word elsewhere in the line, or inside another word.
        {{"\r\n$ "}, false, "echo password reset done"},
        {{"\r\npassword reset done"}, false},
        {{"\r\nShipping address: "}, false},
        {{"\r\nTurn the spin"}, false},
        {{"\r\nPIN accepted, go on> "}, false},
    };
    QStringList kept = {"earlier"};
    QStringList secrets;
    int n = 0;
    for (const auto &c : cases) {
        ++n;
        const QString line = c.typed ? QString(c.typed) : QString("%1 %2").arg(c.secret ? "secret" : "command").arg(n);
        SCOPED_TRACE(line.toStdString());
        for (const QByteArray &piece : c.prompt) {
            peer.reply(piece);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->RT()->text().endsWith(piece.right(3)); }, 10000));
        }
        peer.clear();
        typeLine(w, line);
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.bytes().contains(line.toLatin1() + "\r\n"); }, 10000))
            << peer.bytes().toStdString();
        (c.secret ? secrets : kept).prepend(line);
        EXPECT_EQ(listOf(box(w)), kept);
        EXPECT_EQ(box(w).currentText(), "");
    }
    ASSERT_TRUE(close(w));
    const QString saved = readBack(file)->sLastCommands;
    for (const QString &line : kept)
        EXPECT_TRUE(saved.contains(line)) << line.toStdString();
    for (const QString &secret : secrets)
        EXPECT_FALSE(saved.contains(secret)) << secret.toStdString();
}

// The case of the report: quick connect to a real telnetd, a login typed into the command
// box. The user name and the shell's command are kept in the template; the password is not.
TEST_F(CommandBoxTest, AQuickConnectLoginKeepsNoPasswordInTheTemplate)
{
    QString error;
    ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString();
    peers::XinetdPeer xinetd;
    xinetd.add(peers::XinetdPeer::externalService("telnet", "/usr/sbin/telnetd"));
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();
    writeQuickConnectTemplate(QString());
    frmSession *w = openQuickConnect(QString("telnet://127.0.0.1:%1").arg(xinetd.port("telnet")));
    ASSERT_NE(w, nullptr);
    w->CONNECTION_STATE(1);
    const auto waitFor = [&](const QString &text) {
        return QTest::qWaitFor([&] { return shown(w).contains(text, Qt::CaseInsensitive); }, 20000);
    };
    ASSERT_TRUE(waitFor("login:")) << shown(w).toStdString();
    typeLine(w, TestAccount::name());
    ASSERT_TRUE(waitFor("password:")) << shown(w).toStdString();
    typeLine(w, TestAccount::password());
    // The shell's prompt varies: a command is typed until the shell's answer shows (its
    // output differs from the command line the terminal echoes).
    const QString command = "echo after\"\"login";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            typeLine(w, command);
            return QTest::qWaitFor([&] { return shown(w).contains("afterlogin"); }, 3000);
        },
        30000))
        << shown(w).toStdString();
    EXPECT_FALSE(listOf(box(w)).contains(TestAccount::password()));
    ASSERT_TRUE(close(w));
    const QString saved = readBack(quickConnectFile())->sLastCommands;
    EXPECT_TRUE(saved.contains(TestAccount::name())) << saved.toStdString();
    EXPECT_TRUE(saved.contains(command)) << saved.toStdString();
    EXPECT_FALSE(saved.contains(TestAccount::password())) << saved.toStdString();
}

// The Edit menu opened from the keyboard with a selection in the command box, as a user
// types it: Alt and E together, or Alt alone and then E (the menu bar takes the keyboard),
// then the entry's letter. Copy takes the box's selection, Cut takes it out of the box (not
// the line view's selection); with nothing selected the clipboard keeps what it held.
TEST_F(CommandBoxTest, TheEditMenusKeysActOnTheCommandBoxSelection)
{
    frmSession *w = openFile(writeSession("lab.ztf", QString()));
    ASSERT_NE(w, nullptr);
    w->RT()->setText("line view text");
    w->RT()->selectAll();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QClipboard *clipboard = QGuiApplication::clipboard();
    QLineEdit *edit = box(w).lineEdit();
    ASSERT_NE(edit, nullptr);
    // Keys as the window system gives them to the window.
    QWindow *window = main->windowHandle();
    const auto key = [&](QTest::KeyAction action, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyEvent(action, QApplication::activePopupWidget() ? QApplication::activePopupWidget()->windowHandle() : window,
                        k, modifiers);
    };
    const struct {
        const char *keys;
        bool altAlone; // Alt pressed and let go, then E
        Qt::Key entry;
        int from, length;
        const char *clipboard, *box;
    } cases[] = {
        {"Alt+E, C", false, Qt::Key_C, 6, 4, "beta", "alpha beta gamma"},
        {"Alt, E, C", true, Qt::Key_C, 6, 4, "beta", "alpha beta gamma"},
        {"Alt+E, T", false, Qt::Key_T, 6, 4, "beta", "alpha  gamma"},
        {"Alt, E, T", true, Qt::Key_T, 0, 6, "alpha ", "beta gamma"},
        // Selected from its end backwards.
        {"Alt+E, C", false, Qt::Key_C, 16, -5, "gamma", "alpha beta gamma"},
        {"Alt+E, C, nothing selected", false, Qt::Key_C, 3, 0, "held", "alpha beta gamma"},
        {"Alt+E, T, nothing selected", false, Qt::Key_T, 3, 0, "held", "alpha beta gamma"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        clipboard->setText("held");
        box(w).setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &box(w));
        edit->setText("alpha beta gamma");
        if (c.length != 0)
            edit->setSelection(c.from, c.length);
        else
            edit->setCursorPosition(c.from);
        QCoreApplication::processEvents();
        if (c.altAlone) {
            key(QTest::Press, Qt::Key_Alt, Qt::AltModifier);
            key(QTest::Release, Qt::Key_Alt);
            key(QTest::Click, Qt::Key_E);
        } else {
            key(QTest::Click, Qt::Key_E, Qt::AltModifier);
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), "&Edit");
        key(QTest::Click, c.entry);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
        EXPECT_EQ(clipboard->text(), c.clipboard);
        EXPECT_EQ(edit->text(), c.box);
        EXPECT_EQ(QApplication::focusWidget(), &box(w));
    }
}

} // namespace
