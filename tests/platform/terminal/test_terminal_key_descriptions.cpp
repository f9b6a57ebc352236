// The keys of the terminal view against the terminfo description of the terminal type the
// session announces to the host, as this system's infocmp prints it.

#include "platform/terminal/TerminalViewControl.h"

#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

// String capabilities by name, their escapes undone.
using Description = QHash<QString, QByteArray>;

// Undoes terminfo's escapes (\E, ^X, \n, \ddd, ...) and drops padding ($<...>).
QByteArray unescape(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            const qsizetype end = text.indexOf('>', i);
            if (end > 0) {
                i = end;
                continue;
            }
        }
        if (c == '^' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == '?' ? char(127) : char(n & 0x1f);
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char n = text[++i];
        switch (n) {
        case 'E': case 'e': out += '\x1b'; break;
        case 'n': case 'l': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 's': out += ' '; break;
        default:
            if (n >= '0' && n <= '7') {
                int value = 0;
                int digits = 0;
                for (; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++digits, ++i)
                    value = value * 8 + (text[i] - '0');
                --i;
                out += char(value ? value : 0x80); // \0 stands for NUL, written as \200
            } else {
                out += n; // \\ \^ \, \:
            }
        }
    }
    return out;
}

// Runs infocmp for the type; fails with the reason when infocmp or the type is missing.
testing::AssertionResult readDescription(const QString &type, Description &description)
{
    QProcess infocmp;
    infocmp.start(QStringLiteral("infocmp"), {QStringLiteral("-1"), QStringLiteral("-x"), type});
    if (!infocmp.waitForStarted(30000))
        return testing::AssertionFailure() << "infocmp (package ncurses-bin) did not start: "
                                           << infocmp.errorString().toStdString();
    if (!infocmp.waitForFinished(30000))
        return testing::AssertionFailure() << "infocmp " << type.toStdString() << " did not finish";
    if (infocmp.exitStatus() != QProcess::NormalExit || infocmp.exitCode() != 0)
        return testing::AssertionFailure() << "the system's terminfo has no description of "
                                           << type.toStdString() << ": "
                                           << infocmp.readAllStandardError().trimmed().toStdString();
    for (QByteArray line : infocmp.readAllStandardOutput().split('\n')) {
        if (!line.startsWith('\t'))
            continue; // comments and the names line
        line = line.trimmed();
        if (line.endsWith(','))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            description.insert(QString::fromLatin1(line.left(eq)), unescape(line.mid(eq + 1)));
    }
    if (!description.contains(QStringLiteral("kcuu1")))
        return testing::AssertionFailure() << "infocmp's description of " << type.toStdString()
                                           << " has no kcuu1: its output was not understood";
    return testing::AssertionSuccess();
}

const Description &descriptionOf(const QString &type)
{
    static std::map<QString, Description> read;
    auto it = read.find(type);
    if (it == read.end()) {
        Description description;
        EXPECT_TRUE(readDescription(type, description));
        it = read.emplace(type, description).first;
    }
    return it->second;
}

// Bytes in terminfo's notation, for readable failures.
std::string printable(const QByteArray &bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == '\x1b')
            out += "\\E";
        else if (uchar(c) < 32 || uchar(c) > 126)
            out += QStringLiteral("\\%1").arg(uchar(c), 3, 8, QLatin1Char('0')).toStdString();
        else
            out += c;
    }
    return out;
}

QByteArray press(TerminalViewControl &view, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QSignalSpy sent(&view, &TerminalViewControl::sendData);
    QTest::keyClick(&view, key, modifiers);
    QByteArray out;
    for (const QList<QVariant> &args : sent)
        out += args.first().toByteArray();
    return out;
}

// A session's emulation with the type it announces, and the description its keys must match.
struct Announced
{
    const char *name;
    TerminalEmulation emulation;
    const char *announced;
    const char *description;
};

const Announced kAnnounced[] = {
    // As the new-session dialog and quick connect set them. "none" has no description: the
    // keys are the emulation's own, VT100's.
    {"no emulation", TerminalEmulation::None, "none", "vt100"},
    {"VT100", TerminalEmulation::VT100, "vt100", "vt100"},
    {"Linux", TerminalEmulation::Linux, "linux", "linux"},
    {"ANSI", TerminalEmulation::Ansi, "ansi", "ansi"},
    // Names of the property sheet's list, as it spells them.
    {"ANSI announced as ANSI", TerminalEmulation::Ansi, "ANSI", "ansi"},
    {"VT100 announced as xterm", TerminalEmulation::VT100, "xterm", "xterm"},
};

// Which function key each kfN is: F1 to F12 with these modifiers are kf<first> onwards.
struct FunctionBank
{
    Qt::KeyboardModifiers modifiers;
    int first;
};

struct KeypadKey
{
    const char *cap;
    Qt::Key key;
};

struct DescriptionKeys
{
    std::vector<FunctionBank> banks;
    std::vector<KeypadKey> keypad; // application keypad mode
};

const DescriptionKeys &keysOf(const QString &type)
{
    static const std::map<QString, DescriptionKeys> keys = {
        {QStringLiteral("vt100"),
         {{{Qt::NoModifier, 1}},
          // kf0 belongs to no key: the view has no F0. The keypad caps are keys of the VT100's
          // keypad: 1, 2, 3, 0 and the period.
          {{"kent", Qt::Key_Enter}, {"ka1", Qt::Key_1}, {"kb2", Qt::Key_2}, {"ka3", Qt::Key_3},
           {"kc1", Qt::Key_0}, {"kc3", Qt::Key_Period}}}},
        // The console's Shift+F1 is F11. Its kb2 is the keypad's 5 with Num Lock off, which the
        // view does not have.
        {QStringLiteral("linux"), {{{Qt::NoModifier, 1}, {Qt::ShiftModifier, 11}}, {}}},
        {QStringLiteral("ansi"), {{{Qt::NoModifier, 1}}, {}}},
        {QStringLiteral("xterm"),
         {{{Qt::NoModifier, 1},
           {Qt::ShiftModifier, 13},
           {Qt::ControlModifier, 25},
           {Qt::ControlModifier | Qt::ShiftModifier, 37},
           {Qt::AltModifier, 49},
           {Qt::AltModifier | Qt::ShiftModifier, 61}},
          // kp5 is the keypad's 5 with Num Lock off (Begin), which the view does not have.
          {{"kent", Qt::Key_Enter}, {"ka1", Qt::Key_7}, {"ka2", Qt::Key_8}, {"ka3", Qt::Key_9},
           {"kb1", Qt::Key_4}, {"kb2", Qt::Key_5}, {"kb3", Qt::Key_6}, {"kc1", Qt::Key_1},
           {"kc2", Qt::Key_2}, {"kc3", Qt::Key_3}, {"kpZRO", Qt::Key_0},
           {"kpADD", Qt::Key_Plus}, {"kpSUB", Qt::Key_Minus}, {"kpMUL", Qt::Key_Asterisk},
           {"kpDIV", Qt::Key_Slash}, {"kpDOT", Qt::Key_Period}, {"kpCMA", Qt::Key_Comma}}}},
    };
    return keys.at(type);
}

struct CursorKey
{
    QString cap;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The cursor and editing keys by capability name, xterm's modified ones included (kUP, kUP3
// .. kUP7: the number is 1 + 1 for Shift + 2 for Alt + 4 for Ctrl, and 2 is left out).
std::vector<CursorKey> cursorKeys()
{
    std::vector<CursorKey> keys = {
        {"kcuu1", Qt::Key_Up, {}}, {"kcud1", Qt::Key_Down, {}}, {"kcuf1", Qt::Key_Right, {}},
        {"kcub1", Qt::Key_Left, {}}, {"khome", Qt::Key_Home, {}}, {"kend", Qt::Key_End, {}},
        {"kich1", Qt::Key_Insert, {}}, {"kdch1", Qt::Key_Delete, {}}, {"kpp", Qt::Key_PageUp, {}},
        {"knp", Qt::Key_PageDown, {}}, {"kcbt", Qt::Key_Backtab, Qt::ShiftModifier},
        {"kri", Qt::Key_Up, Qt::ShiftModifier}, {"kind", Qt::Key_Down, Qt::ShiftModifier},
    };
    const std::pair<const char *, Qt::Key> stems[] = {
        {"UP", Qt::Key_Up}, {"DN", Qt::Key_Down}, {"RIT", Qt::Key_Right}, {"LFT", Qt::Key_Left},
        {"HOM", Qt::Key_Home}, {"END", Qt::Key_End}, {"IC", Qt::Key_Insert}, {"DC", Qt::Key_Delete},
        {"PRV", Qt::Key_PageUp}, {"NXT", Qt::Key_PageDown},
    };
    for (const auto &[stem, key] : stems) {
        for (int n = 2; n <= 7; ++n) {
            Qt::KeyboardModifiers modifiers;
            if ((n - 1) & 1)
                modifiers |= Qt::ShiftModifier;
            if ((n - 1) & 2)
                modifiers |= Qt::AltModifier;
            if ((n - 1) & 4)
                modifiers |= Qt::ControlModifier;
            const QString suffix = n == 2 ? QString() : QString::number(n);
            keys.push_back({QStringLiteral("k") + QLatin1String(stem) + suffix, key, modifiers});
        }
    }
    return keys;
}

void announce(TerminalViewControl &view, const Announced &a)
{
    view.setEmulation(a.emulation);
    view.setTerminalType(QString::fromLatin1(a.announced));
}

TEST(TerminalKeyDescriptions, EveryFunctionKeyIsTheAnnouncedTypesDescription)
{
    for (const Announced &a : kAnnounced) {
        const QString type = QString::fromLatin1(a.description);
        const Description &description = descriptionOf(type);
        const DescriptionKeys &keys = keysOf(type);
        // In both keypad modes: a host that sends no smkx gets the same function keys.
        const QByteArray modes[] = {description.value(QStringLiteral("smkx")), description.value(QStringLiteral("rmkx"))};
        for (const QByteArray &mode : modes) {
            TerminalViewControl view;
            announce(view, a);
            view.feed(mode);
            QSet<QString> reached;
            for (const FunctionBank &bank : keys.banks) {
                for (int n = 1; n <= 12; ++n) {
                    const QString cap = QStringLiteral("kf%1").arg(bank.first + n - 1);
                    if (!description.contains(cap))
                        continue; // a key the description lacks keeps what it sent before
                    reached << cap;
                    const QByteArray sent = press(view, Qt::Key(Qt::Key_F1 + n - 1), bank.modifiers);
                    EXPECT_EQ(printable(sent), printable(description[cap]))
                        << a.name << ": F" << n << " with modifiers " << int(bank.modifiers) << " as " << qPrintable(cap)
                        << " after " << printable(mode);
                }
            }
            for (auto it = description.cbegin(); it != description.cend(); ++it) {
                const QString &cap = it.key();
                bool number = false;
                const int n = cap.startsWith(QLatin1String("kf")) ? cap.mid(2).toInt(&number) : 0;
                if (number && n >= 1) {
                    EXPECT_TRUE(reached.contains(cap)) << a.name << ": no key of the view sends " << qPrintable(cap);
                }
            }
        }
    }
}

TEST(TerminalKeyDescriptions, CursorAndKeypadKeysAreTheDescriptionOnceSmkxHasSetApplicationMode)
{
    const std::vector<CursorKey> cursor = cursorKeys();
    for (const Announced &a : kAnnounced) {
        if (a.emulation == TerminalEmulation::None)
            continue; // obeys no sequence, smkx included: its cursor keys keep normal mode
        const QString type = QString::fromLatin1(a.description);
        const Description &description = descriptionOf(type);
        TerminalViewControl view;
        announce(view, a);
        view.feed(description.value(QStringLiteral("smkx")));
        for (const CursorKey &k : cursor) {
            if (description.contains(k.cap)) {
                EXPECT_EQ(printable(press(view, k.key, k.modifiers)), printable(description[k.cap]))
                    << a.name << ": " << qPrintable(k.cap) << " in application mode";
            }
        }
        for (const KeypadKey &k : keysOf(type).keypad) {
            const QString cap = QLatin1String(k.cap);
            ASSERT_TRUE(description.contains(cap)) << a.name << ": " << k.cap;
            EXPECT_EQ(printable(press(view, k.key, Qt::KeypadModifier)), printable(description[cap]))
                << a.name << ": keypad " << k.cap << " in application mode";
        }

        // Out of application mode the cursor keys send CSI where the description has SS3.
        view.feed(description.value(QStringLiteral("rmkx")));
        for (const char *cap : {"kcuu1", "kcud1", "kcuf1", "kcub1", "khome", "kend"}) {
            QByteArray normal = description.value(QLatin1String(cap));
            if (normal.isEmpty())
                continue;
            if (normal.startsWith("\x1bO"))
                normal[1] = '[';
            const auto key = std::find_if(cursor.begin(), cursor.end(),
                                          [&](const CursorKey &k) { return k.cap == QLatin1String(cap); });
            EXPECT_EQ(printable(press(view, key->key, {})), printable(normal)) << a.name << ": " << cap << " in normal mode";
        }
    }
}

} // namespace
