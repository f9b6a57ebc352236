/*
 * Gives scripts their host object: data members they can read and overwrite, and methods that ask
 * the window to act, wait, start files or convert text. Each data member has a slot in m_members,
 * and m_assigned records whether a script has stored its own value there. Such a value hides the
 * host's until releaseScriptValues drops it. The host works from its own m_session, m_view and
 * m_queue, so overwriting those members does not redirect it; only the converter a script stores
 * is really used.
 */
#include "session/datapath/clsScriptHost.h"

#include "dvConverter2/ConverterClasses.h"
#include "foundation/clsFileIO.h"
#include "foundation/clsTimer.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptingClasses.h"
#include "platform/script/UserWait.h"
#include "platform/sound/WavePlayer.h"
#include "session/datapath/DebugWindowObject.h"
#include "session/datapath/LineViewObject.h"
#include "session/datapath/ScriptTimerObject.h"
#include "session/datapath/cScriptingHostQueue.h"

#include <QFile>
#include <QVarLengthArray>
#include <QThread>

using automation::ObjectRef;
using automation::Variant;

namespace {

constexpr int kDefaultPause = 1000;

// A new object of a class this program links, its library registered first when needed.
ObjectRef createLinked(const QString &progId, automation::RegisterClassesFunction registerClasses)
{
    automation::ClassRegistry &registry = automation::ClassRegistry::instance();
    if (!registry.isRegistered(progId))
        registry.registerLibrary(registerClasses);
    return registry.createObject(progId);
}

// Runs the body and turns any exception into a fallback, by default the empty value of the return
// type: false, an empty string or a null reference. The body must return something, as a void
// result could not have a fallback.
template<typename F>
auto ignoringErrors(F &&body, decltype(body()) failed = {}) -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        return failed;
    }
}

// A readable RIFF/WAVE file.
bool isWaveFile(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first 12 bytes are "RIFF", a four-byte size that is not checked here, and "WAVE" at
    // offset 8. A shorter file fails the size test.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

ObjectRef makeFileSystemObject()
{
    return createLinked(QStringLiteral("Scripting.FileSystemObject"), script::registerScriptingClasses);
}

ObjectRef makeConverter()
{
    return createLinked(QStringLiteral("DvConverter2.Convert"), dvConverter2::registerClasses);
}

} // namespace

clsScriptHost::clsScriptHost()
    : m_timer(std::make_unique<clsTimer>())
    , m_queue(automation::makeObject<cScriptingHostQueue>())
{
    // Host.Timer is what scripts wait on for the user or a peer: its ticks never come early.
    m_timer->setPrecise(true);
    // Slots start as an object reference to nothing, so reading a member that is not set up yet
    // gives Nothing and not an empty value.
    const Variant nothing{ObjectRef()};
    m_members.fill(nothing);
    m_members[DebugWindowMember] = Variant(automation::makeObject<DebugWindowObject>());
    m_members[TimerMember] = Variant(automation::makeObject<ScriptTimerObject>(m_timer.get()));
    // The slot and m_queue refer to the same queue. A script that overwrites Queue changes only
    // the slot, so the handlers below stay on the host's own queue.
    m_members[QueueMember] = Variant(m_queue);
    connect(m_timer.get(), &clsTimer::Timer, this, &clsScriptHost::timerElapsed);
    const QPointer<clsScriptHost> self(this);
    cScriptingHostQueue &q = queue();
    q.sendQueue = [self](cScriptingHostQueue &raised) {
        if (self)
            emit self->sendQueueRequested(ObjectRef(&raised));
    };
    q.clearQueue = [self](cScriptingHostQueue &raised) {
        if (self)
            emit self->clearQueueRequested(ObjectRef(&raised));
    };
}

clsScriptHost::~clsScriptHost()
{
    // A script may keep the queue: it raises nothing for a host that is gone.
    cScriptingHostQueue &q = queue();
    q.sendQueue = nullptr;
    q.clearQueue = nullptr;
}

const automation::MemberTable<clsScriptHost> &clsScriptHost::memberTable()
{
    using H = clsScriptHost;
    using automation::Arguments;
    // These three build accessors for one member each. They capture the member by value because
    // the table is static and outlives this call. The let and set forms differ only in the flag
    // that tells writeMember which kind of assignment the script used.
    const auto read = [](DataMember m) { return [m](H &h, Arguments a) { return h.readMember(m, a); }; };
    const auto let = [](DataMember m) {
        return [m](H &h, Arguments a) {
            h.writeMember(m, a, false);
            return Variant();
        };
    };
    const auto set = [](DataMember m) {
        return [m](H &h, Arguments a) {
            h.writeMember(m, a, true);
            return Variant();
        };
    };
    static const automation::MemberTable<H> table = automation::MemberTable<H>("clsScriptHost")
        .property("FSO", read(FSOMember), let(FSOMember), set(FSOMember))
        .property("DebugWindow", read(DebugWindowMember), let(DebugWindowMember), set(DebugWindowMember))
        .property("EDIT", read(EDITMember), let(EDITMember), set(EDITMember))
        .property("Session", read(SessionMember), let(SessionMember), set(SessionMember))
        .property("DataConverter", read(DataConverterMember), let(DataConverterMember), set(DataConverterMember))
        .property("Timer", read(TimerMember), let(TimerMember), set(TimerMember))
        .property("Queue", read(QueueMember), let(QueueMember), set(QueueMember))
        .method("Connect", &H::Connect)
        .method("Disconnect", &H::Disconnect)
        .method("Post", &H::Post)
        .method("Send", &H::Send)
        .method("Log", &H::Log)
        .method("Clear", &H::Clear)
        .method("Launch", &H::Launch)
        .method("PlayWAV", &H::PlayWAV)
        .method("Pause", &H::Pause)
        .method("CurrentLine", &H::CurrentLine)
        .method("TransmitTextFile", &H::TransmitTextFile)
        .method("TransmitRawFile", &H::TransmitRawFile)
        .method("Ascii2AsciiCC", &H::Ascii2AsciiCC)
        .method("Ascii2AsciiHexMix", &H::Ascii2AsciiHexMix)
        .method("Ascii2AsciiHexMixCC", &H::Ascii2AsciiHexMixCC)
        .method("Ascii2Bin", &H::Ascii2Bin)
        .method("Ascii2ByteAnalysis", &H::Ascii2ByteAnalysis)
        .method("Ascii2Dec", &H::Ascii2Dec)
        .method("Ascii2Hex", &H::Ascii2Hex)
        .method("Ascii2HexCC", &H::Ascii2HexCC)
        .method("Ascii2Oct", &H::Ascii2Oct);
    return table;
}

namespace {

QVarLengthArray<std::int32_t, 8> indexesOf(automation::Arguments args)
{
    QVarLengthArray<std::int32_t, 8> indexes;
    for (const Variant &a : args) {
        // A left-out index, as in x(1, ), cannot pick an element and raises the error before any
        // conversion.
        if (a.isMissing())
            automation::raiseError(automation::Errors::SubscriptOutOfRange);
        indexes.append(automation::CLng(a));
    }
    return indexes;
}

const ObjectRef &heldObject(const Variant &value)
{
    // A value can be of object type and still refer to nothing, so isObject() alone is not enough
    // before a call. The returned reference points into the value passed in, which must outlive
    // its use.
    if (!value.objectRef())
        automation::raiseError(automation::Errors::ObjectVariableNotSet);
    return value.objectRef();
}

} // namespace

Variant clsScriptHost::memberValue(DataMember member)
{
    switch (member) {
    // These two members are created when first read; the others are filled in by the constructor
    // or the setters.
    case FSOMember: return made(FSOMember, m_fso, makeFileSystemObject);
    case DataConverterMember: return made(DataConverterMember, m_converter, makeConverter);
    default: return m_members[member];
    }
}

Variant clsScriptHost::readMember(DataMember member, automation::Arguments args)
{
    const Variant value = memberValue(member);
    // Without arguments the member itself is returned. With arguments, an array gives the element
    // at those indexes, an object gets them passed to its default member, and any other value is a
    // type mismatch. An array stored in EDIT can thus be read as EDIT(2).
    if (args.empty())
        return value;
    if (value.isArray()) {
        const auto indexes = indexesOf(args);
        return value.arrayValue().at(std::span<const std::int32_t>(indexes.data(), size_t(indexes.size())));
    }
    if (value.isObject())
        return heldObject(value)->invoke(automation::DispIdValue, automation::InvokePropertyGet | automation::InvokeMethod,
                                         args);
    automation::raiseError(automation::Errors::TypeMismatch);
}

void clsScriptHost::writeMember(DataMember member, automation::Arguments args, bool isSet)
{
    // The new value is the last argument and those before it are indexes, so args must hold at
    // least one entry. For EDIT(2) = 5 the arguments are 2 and 5.
    Variant value = args.back();
    // Set accepts objects only, while a plain assignment of an object stores that object's default
    // value.
    if (isSet && !value.isObject())
        automation::raiseError(automation::Errors::ObjectRequired);
    if (!isSet && value.isObject())
        value = automation::defaultValue(value);
    const automation::Arguments index = args.first(args.size() - 1);
    if (index.empty()) {
        assign(member, std::move(value));
        return;
    }
    // A reference to the slot itself, as writing to an element of a copy would be lost.
    Variant &held = m_members[member];
    if (m_assigned[member] && held.isArray()) {
        const auto indexes = indexesOf(index);
        Variant &element = held.arrayValue().at(std::span<const std::int32_t>(indexes.data(), size_t(indexes.size())));
        // After the swap the old element sits in the local value and is released on return, when
        // the array already holds the new one.
        element.swap(value);
        return;
    }
    const Variant current = memberValue(member);
    if (!current.isObject())
        automation::raiseError(automation::Errors::TypeMismatch);
    // The object's default property receives all the arguments, indexes first and the new value
    // last.
    heldObject(current)->invoke(automation::DispIdValue,
                                isSet ? automation::InvokePropertyPutRef : automation::InvokePropertyPut, args);
}

void clsScriptHost::assign(DataMember member, Variant value)
{
    // From here on setSession, setEDIT and made leave this member to the script.
    m_assigned[member] = true;
    // The old value goes last: releasing it may run code that reads the member.
    m_members[member].swap(value);
}

void clsScriptHost::releaseScriptValues()
{
    for (int m = 0; m < DataMemberCount; ++m) {
        if (!m_assigned[m])
            continue;
        // Flag and slot are both reset before the old value is released at the end of the loop
        // turn, so code run by that release no longer finds the script's value. FSO and
        // DataConverter then fall back to the host's own objects on their next read.
        m_assigned[m] = false;
        Variant old(ObjectRef{});
        m_members[m].swap(old);
    }
}

Variant clsScriptHost::made(DataMember member, ObjectRef &own, ObjectRef (*make)())
{
    if (m_assigned[member])
        return m_members[member];
    // The host's object is made once and kept. If creation fails the member reads as Nothing, and
    // the next read tries again.
    if (!own)
        own = ignoringErrors(make);
    return Variant(own);
}

Variant clsScriptHost::FSO()
{
    return memberValue(FSOMember);
}

Variant clsScriptHost::DataConverter()
{
    return memberValue(DataConverterMember);
}

void clsScriptHost::setSession(const ObjectRef &session)
{
    // Kept even when a script has overwritten Session, because the file transmissions go through
    // m_session and not through the visible member.
    m_session = session;
    if (!m_assigned[SessionMember])
        m_members[SessionMember] = Variant(session);
}

cScriptingHostQueue &clsScriptHost::queue() const
{
    return static_cast<cScriptingHostQueue &>(*m_queue);
}

void clsScriptHost::setEDIT(LineViewControl *view)
{
    m_view = view;
    // A null view makes the member Nothing. CurrentLine reads m_view, so a script's own EDIT value
    // does not affect it.
    if (!m_assigned[EDITMember])
        m_members[EDITMember] = Variant(view ? automation::makeObject<LineViewObject>(view) : ObjectRef());
}

// Like the other request methods below it, this only emits a signal; with nothing connected the
// call has no effect.
void clsScriptHost::Connect()
{
    emit connectRequested();
}

void clsScriptHost::Disconnect()
{
    emit disconnectRequested();
}

void clsScriptHost::Post(const QString &DATA)
{
    emit postRequested(DATA);
}

void clsScriptHost::Send(const QString &DATA)
{
    emit sendRequested(DATA);
}

void clsScriptHost::Log(const QString &DATA)
{
    emit logRequested(DATA);
}

void clsScriptHost::Clear()
{
    emit clearRequested();
}

bool clsScriptHost::Launch(const QString &Command, std::optional<QString> arguments)
{
    // Left-out arguments are passed as an empty string, and an error during the launch gives the
    // script False instead of stopping it.
    return ignoringErrors([&] { return objFileIO.FileLaunch(m_owner, Command, arguments.value_or(QString())); });
}

bool clsScriptHost::PlayWAV(const QString &filename)
{
    return ignoringErrors([&] {
        // The header test comes first, so a file that is missing or of another kind returns false
        // without reaching the player.
        return isWaveFile(filename) && sound::playWaveFile(this, filename);
    });
}

void clsScriptHost::Pause(std::optional<qint32> milliseconds)
{
    const qint32 ms = milliseconds.value_or(kDefaultPause);
    // A negative time returns at once, since the unsigned conversion below would turn it into a
    // huge sleep. A left-out time means 1000 ms.
    if (ms < 0)
        return;
    // The script asked to wait: its time limit stands still meanwhile.
    script::UserWait wait;
    if (m_sleeper)
        m_sleeper(ms);
    else
        QThread::msleep(ulong(ms));
}

QString clsScriptHost::CurrentLine() const
{
    return ignoringErrors([&] {
        if (!m_view)
            return QString();
        // Line numbers start at 0, so with 25 lines the last one is 24. Its bytes become
        // characters one for one as Latin-1. Without a view the result is an empty string.
        return QString::fromLatin1(m_view->lineText(m_view->lineCount() - 1));
    });
}

void clsScriptHost::transmit(const char *member, const QString &filename)
{
    // Errors from the session's method are swallowed, so the script goes on as if the call had
    // worked. The zeros returned only satisfy ignoringErrors, which needs a result.
    ignoringErrors([&] {
        if (!m_session)
            return 0;
        // The transmit dialog waits for its file to go out: no time limit meanwhile.
        script::UserWait wait;
        m_session->call(QString::fromLatin1(member), {Variant(filename), Variant(true)});
        return 0;
    });
}

void clsScriptHost::TransmitTextFile(const QString &filename)
{
    transmit("TransmitTextFile", filename);
}

void clsScriptHost::TransmitRawFile(const QString &filename)
{
    transmit("TransmitRawFile", filename);
}

QString clsScriptHost::convert(const char *method, std::initializer_list<Variant> options, const Variant &DATA)
{
    return ignoringErrors([&] {
        // The converter a script stored in DataConverter converts, with what it set on it;
        // without an object there, the host's own.
        const Variant member = DataConverter();
        // Stays null when the script stored something that is not an object, or Nothing.
        ObjectRef converter = member.isObject() ? member.objectRef() : ObjectRef();
        if (!converter) {
            // A script's own value in DataConverter bypasses the creation in made, so the host's
            // converter may not exist yet. If creating it fails, the exception ends the conversion
            // with an empty string.
            if (!m_converter)
                m_converter = makeConverter();
            converter = m_converter;
        }
        if (!converter)
            return QString();
        // The text comes first and the options follow by position. Ascii2Hex on "AB" therefore
        // calls the converter with "AB", ",", a missing argument, "h" and True.
        QList<Variant> args{Variant(automation::CStr(DATA))};
        for (const Variant &option : options)
            args.append(option);
        return automation::CStr(converter->call(QString::fromLatin1(method), automation::Arguments(args.data(), args.size())));
    });
}

namespace {
const Variant kComma{QStringLiteral(",")};
const Variant kH{QStringLiteral("h")};
// Marks an option as not given, which keeps the options after it in their places.
Variant left() { return Variant::missing(); }
} // namespace

QString clsScriptHost::Ascii2AsciiCC(const Variant &DATA) { return convert("Ascii2AsciiCC", {kComma}, DATA); }
QString clsScriptHost::Ascii2AsciiHexMix(const Variant &DATA)
{
    // Three gaps put "h" in the sixth position, counting the text as the first.
    return convert("Ascii2AsciiHexMix", {kComma, left(), left(), left(), kH}, DATA);
}
QString clsScriptHost::Ascii2AsciiHexMixCC(const Variant &DATA)
{
    return convert("Ascii2AsciiHexMixCC", {kComma, left(), left(), left(), kH}, DATA);
}
QString clsScriptHost::Ascii2Bin(const Variant &DATA) { return convert("Ascii2Bin", {kComma}, DATA); }
QString clsScriptHost::Ascii2ByteAnalysis(const Variant &DATA)
{
    // The separator is left out here too, so "h" is the only option given, again in sixth
    // position.
    return convert("Ascii2ByteAnalysis", {left(), left(), left(), left(), kH}, DATA);
}
QString clsScriptHost::Ascii2Dec(const Variant &DATA) { return convert("Ascii2Dec", {kComma}, DATA); }
QString clsScriptHost::Ascii2Hex(const Variant &DATA)
{
    return convert("Ascii2Hex", {kComma, left(), kH, Variant(true)}, DATA);
}
// Takes the same options as Ascii2Hex, but without the final True.
QString clsScriptHost::Ascii2HexCC(const Variant &DATA) { return convert("Ascii2HexCC", {kComma, left(), kH}, DATA); }
// "o" takes the fourth position, where the hexadecimal calls pass "h".
QString clsScriptHost::Ascii2Oct(const Variant &DATA) { return convert("Ascii2Oct", {kComma, left(), Variant(QStringLiteral("o"))}, DATA); }
