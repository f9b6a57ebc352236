/*
 * Checks the session object itself, without files: its defaults, its access by member name through
 * the dispatch interface, and its sharing between references. Direct member access and access by
 * name reach the same storage, so several tests write one way and read the other. The member table
 * fixes the names and their order, while conversions on assignment follow the Visual Basic kinds.
 */
#include "SessionTestSupport.h"

#include "platform/automation/AutomationError.h"

using automation::Variant;
using automation::VarType;

TEST(SessionObject, NewObjectHoldsTheDefaults)
{
    SessionRef s = SessionRef::create();
    EXPECT_EQ(s->ConnectionMethod, 0);
    EXPECT_EQ(s->sHost, QString());
    EXPECT_EQ(s->lPort, 0);
    EXPECT_EQ(s->ComBaud, 0);
    EXPECT_EQ(s->TerminatingCharacter, QStringLiteral("\"13,10\""));
    // The quotation marks are part of the value: five characters of 13,10 and two quotes make 7.
    EXPECT_EQ(s->TerminatingCharacter.size(), 7);
    EXPECT_TRUE(s->TerminatingCharEnabled);
    EXPECT_TRUE(s->ComDTR);
    EXPECT_FALSE(s->ComRTS);
    EXPECT_EQ(s->modemIndex, -1);
    EXPECT_EQ(s->TCPLocalPort, 8081);
    EXPECT_EQ(s->UDPRemotePort, 1);
    EXPECT_EQ(s->UDPRemoteAddress, QStringLiteral("*"));
    EXPECT_EQ(s->UDPLocalAddress, QStringLiteral("*"));
    EXPECT_EQ(s->TCPLocalAddress, QStringLiteral("*"));
    EXPECT_EQ(s->TerminalType, QStringLiteral("none"));
    EXPECT_EQ(s->TerminalRows, 25);
    EXPECT_EQ(s->TerminalColumns, 80);
    EXPECT_EQ(s->LOGMaxFileSize, 10240);
    EXPECT_EQ(s->LOGTimeStampFormat, QStringLiteral("hh:mm:ss.fff"));
    EXPECT_EQ(s->sPostProcessingLanguage, QStringLiteral("VBScript"));
    EXPECT_EQ(s->nKeepAliveTimeout, 30);
    EXPECT_EQ(s->nGroupBytes, 1);
    EXPECT_EQ(s->TerminalBackLog, 100);
    EXPECT_EQ(s->lAutoLineWrapLength, 80);
    EXPECT_TRUE(s->bActiveTelnetNegotiation);
    EXPECT_TRUE(s->ModemToneDialing);
    EXPECT_TRUE(s->LOGHeader && s->LOGFooter && s->LOGFileAutoNumber && s->LOGAutoClear);
}

TEST(SessionObject, ScriptsReachEveryMemberByNameInTableOrder)
{
    const QStringList names = clsSession::memberTable().memberNames();
    // Adding or removing a member changes this count, and an insertion early in the table also
    // shifts the index tested below.
    ASSERT_EQ(names.size(), 178);
    EXPECT_EQ(names.first(), QStringLiteral("sSessionName"));
    EXPECT_EQ(names.at(103), QStringLiteral("SSHPrivateKey"));
    EXPECT_EQ(names.last(), QStringLiteral("ClearScreenOnReboot"));
    // A set drops duplicates, so an equal size proves that no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 178);

    // Every member is read and written by name through the dispatch interface.
    SessionRef s = SessionRef::create();
    QRandomGenerator rng(7);
    SessionRef expected = SessionRef::create();
    sessiontest::randomize(*expected, rng);
    // Fills one object by name from another that was filled directly, so a name bound to the wrong
    // member shows up as a difference.
    for (const SessionMemberInfo &info : SessionMemberInfo::all())
        s.objectRef()->let(info.member, info.value(*expected));
    for (const SessionMemberInfo &info : SessionMemberInfo::all())
        EXPECT_EQ(automation::CStr(s.objectRef()->get(info.member)), sessiontest::show(info, *expected)) << qPrintable(info.member);
}

TEST(SessionObject, ValuesKeepTheirVbKinds)
{
    SessionRef s = SessionRef::create();
    automation::DispatchObject &obj = *s.objectRef();

    // Names match in any case, and the text "True" is converted to the member's Boolean kind.
    obj.let(u"BAUTOCONNECT", Variant(QStringLiteral("True")));
    const Variant b = obj.get(u"bAutoConnect");
    EXPECT_EQ(b.type(), VarType::Boolean);
    // True is -1 as a number in Visual Basic, not 1.
    EXPECT_EQ(automation::CInt(b), -1);
    EXPECT_TRUE(s->bAutoConnect);

    // The number 5 is converted on assignment; the member does not take on the kind of the value
    // given.
    obj.let(u"sRestoreCommands", Variant(std::int16_t(5)));
    EXPECT_EQ(obj.get(u"sRestoreCommands").type(), VarType::Boolean);

    EXPECT_EQ(obj.get(u"ComPort").type(), VarType::Integer);
    EXPECT_EQ(obj.get(u"lPort").type(), VarType::Long);
    EXPECT_EQ(obj.get(u"sHost").type(), VarType::String);

    // Ports hold every valid port number; nothing is clamped or checked.
    for (const char *port : {"ProxyPort", "UDPRemotePort", "UDPLocalPort", "TCPLocalPort", "SSHForwardPort"}) {
        // Above the signed 16-bit maximum of 32767, so these members need a wider type.
        obj.let(QString::fromLatin1(port), Variant(std::int32_t(65535)));
        EXPECT_EQ(automation::CLng(obj.get(QString::fromLatin1(port))), 65535) << port;
    }
    obj.let(u"lPort", Variant(std::int32_t(-4)));
    EXPECT_EQ(s->lPort, -4);

    // An int16 member refuses what does not fit it, as VB does.
    try {
        obj.let(u"ComPort", Variant(std::int32_t(70000)));
        // Reached only if nothing was thrown; without it a silent success would pass.
        ADD_FAILURE() << "no overflow";
    } catch (const automation::AutomationError &e) {
        EXPECT_EQ(e.number(), automation::Errors::Overflow);
    }
    try {
        obj.get(u"NoSuchMember");
        ADD_FAILURE() << "unknown member answered";
    } catch (const automation::AutomationError &e) {
        EXPECT_EQ(e.number(), automation::Errors::NotSupported);
    }
}

TEST(SessionObject, SharedByReference)
{
    SessionRef a = SessionRef::create();
    SessionRef b = a;
    b->sHost = QStringLiteral("h");
    EXPECT_EQ(a->sHost, QStringLiteral("h"));
    // Copying the reference adds a holder, not a second session.
    EXPECT_EQ(a.objectRef()->refCount(), 2);
}
