#include "SessionTestSupport.h"

#include "foundation/CredentialText.h"
#include "model/modSessionFile.h"

using namespace sessiontest;

namespace {

class StoredCredentials : public SessionFixture {};

struct Credential
{
    QString clsSession::*member;
    const char *element;
    const QString &passPhrase;
};

const Credential kCredentials[] = {
    {&clsSession::sFTPUserName, "sFTPUserName", CredentialPassPhrases::defaultUserNamePassPhrase},
    {&clsSession::sFTPPassword, "sFTPPassword", CredentialPassPhrases::defaultPasswordPassPhrase},
    {&clsSession::ProxyUsername, "ProxyUsername", CredentialPassPhrases::defaultUserNamePassPhrase},
};

} // namespace

// Every user name and password leaves the file enciphered with its pass phrase and reads
// back; a value that an older file holds in clear still reads as it stands.
TEST_F(StoredCredentials, FileTransferAndProxyCredentialsAreEnciphered)
{
    const QString file = path(QStringLiteral("c.ztf"));
    SessionRef out = SessionRef::create();
    out->sSessionFile = file;
    for (const Credential &c : kCredentials)
        out.get()->*c.member = QStringLiteral("secret-%1").arg(c.element);
    ASSERT_TRUE(WriteSessionFile(*out));
    const QByteArray data = readBytes(file);
    EXPECT_FALSE(data.contains("secret-")) << data.toStdString();

    SessionRef in = SessionRef::create();
    ASSERT_TRUE(ReadSessionFile(*in, file));
    for (const Credential &c : kCredentials) {
        EXPECT_EQ(in.get()->*c.member, QStringLiteral("secret-%1").arg(c.element)) << c.element;
        const QString cipher = CredentialText::encipher(QStringLiteral("secret-%1").arg(c.element), c.passPhrase);
        EXPECT_TRUE(data.contains(QByteArray("<") + c.element + ">" + cipher.toLatin1() + "</")) << c.element;
    }

    // The same file as an older version wrote it, with the values in clear ("AB" and "" look
    // like ciphers but are none).
    QByteArray older = data;
    const char *clear[] = {"ftp user", "AB", ""};
    for (int i = 0; i < 3; ++i) {
        const Credential &c = kCredentials[i];
        const QByteArray cipher = CredentialText::encipher(QStringLiteral("secret-%1").arg(c.element), c.passPhrase).toLatin1();
        older.replace(cipher, clear[i]);
    }
    writeBytes(file, older);
    SessionRef old = SessionRef::create();
    ASSERT_TRUE(ReadSessionFile(*old, file)) << qPrintable(prompts.lastMessage().text);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(old.get()->*kCredentials[i].member, QString::fromLatin1(clear[i])) << kCredentials[i].element;
    EXPECT_TRUE(prompts.shown().isEmpty());
}
