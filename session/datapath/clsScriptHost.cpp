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
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

clsScriptHost::clsScriptHost()
    : m_debugWindow(automation::makeObject<DebugWindowObject>())
    , m_timer(std::make_unique<clsTimer>())
    , m_queue(automation::makeObject<cScriptingHostQueue>())
{
    m_timerObject = automation::makeObject<ScriptTimerObject>(m_timer.get());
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
    static const automation::MemberTable<H> table = automation::MemberTable<H>("clsScriptHost")
        .property("FSO", &H::FSO)
        .property("DebugWindow", &H::DebugWindow)
        .property("EDIT", &H::EDIT)
        .property("Session", &H::Session)
        .property("DataConverter", &H::DataConverter)
        .property("Timer", &H::Timer)
        .property("Queue", &H::Queue)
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

ObjectRef clsScriptHost::FSO()
{
    if (!m_fso)
        m_fso = ignoringErrors([] {
            return createLinked(QStringLiteral("Scripting.FileSystemObject"), script::registerScriptingClasses);
        });
    return m_fso;
}

ObjectRef clsScriptHost::DataConverter()
{
    if (!m_converter)
        m_converter = ignoringErrors(
            [] { return createLinked(QStringLiteral("DvConverter2.Convert"), dvConverter2::registerClasses); });
    return m_converter;
}

cScriptingHostQueue &clsScriptHost::queue() const
{
    return static_cast<cScriptingHostQueue &>(*m_queue);
}

void clsScriptHost::setEDIT(LineViewControl *view)
{
    m_view = view;
    m_edit = view ? automation::makeObject<LineViewObject>(view) : ObjectRef();
}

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
    return ignoringErrors([&] { return objFileIO.FileLaunch(m_owner, Command, arguments.value_or(QString())); });
}

bool clsScriptHost::PlayWAV(const QString &filename)
{
    return ignoringErrors([&] {
        return isWaveFile(filename) && sound::playWaveFile(this, filename);
    });
}

void clsScriptHost::Pause(std::optional<qint32> milliseconds)
{
    const qint32 ms = milliseconds.value_or(kDefaultPause);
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
        return QString::fromLatin1(m_view->lineText(m_view->lineCount() - 1));
    });
}

void clsScriptHost::transmit(const char *member, const QString &filename)
{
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
        const ObjectRef converter = DataConverter();
        if (!converter)
            return QString();
        QList<Variant> args{Variant(automation::CStr(DATA))};
        for (const Variant &option : options)
            args.append(option);
        return automation::CStr(converter->call(QString::fromLatin1(method), automation::Arguments(args.data(), args.size())));
    });
}

namespace {
const Variant kComma{QStringLiteral(",")};
const Variant kH{QStringLiteral("h")};
Variant left() { return Variant::missing(); }
} // namespace

QString clsScriptHost::Ascii2AsciiCC(const Variant &DATA) { return convert("Ascii2AsciiCC", {kComma}, DATA); }
QString clsScriptHost::Ascii2AsciiHexMix(const Variant &DATA)
{
    return convert("Ascii2AsciiHexMix", {kComma, left(), left(), left(), kH}, DATA);
}
QString clsScriptHost::Ascii2AsciiHexMixCC(const Variant &DATA)
{
    return convert("Ascii2AsciiHexMixCC", {kComma, left(), left(), left(), kH}, DATA);
}
QString clsScriptHost::Ascii2Bin(const Variant &DATA) { return convert("Ascii2Bin", {kComma}, DATA); }
QString clsScriptHost::Ascii2ByteAnalysis(const Variant &DATA)
{
    return convert("Ascii2ByteAnalysis", {left(), left(), left(), left(), kH}, DATA);
}
QString clsScriptHost::Ascii2Dec(const Variant &DATA) { return convert("Ascii2Dec", {kComma}, DATA); }
QString clsScriptHost::Ascii2Hex(const Variant &DATA)
{
    return convert("Ascii2Hex", {kComma, left(), kH, Variant(true)}, DATA);
}
QString clsScriptHost::Ascii2HexCC(const Variant &DATA) { return convert("Ascii2HexCC", {kComma, left(), kH}, DATA); }
QString clsScriptHost::Ascii2Oct(const Variant &DATA) { return convert("Ascii2Oct", {kComma, left(), Variant(QStringLiteral("o"))}, DATA); }
