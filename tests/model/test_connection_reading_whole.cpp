// The connection reader of the session tree reads the whole document, as the reader of a
// whole session does: a document cut short after its connection group is not good, and of
// repeated groups the last wins; the quick scan and the full reader give the same.

#include "SessionTestSupport.h"

#include "model/modSessionFile.h"

using namespace sessiontest;

namespace {

class ConnectionReadingTest : public SessionFixture
{
};

TEST_F(ConnectionReadingTest, ReadsToTheDocumentsEndLikeTheWholeReader)
{
    const struct {
        const char *what;
        QByteArray data;
        bool ok;
        QString host;
    } cases[] = {
        {"cut short after the group", "<root><settings><connection><sHost>h</sHost></connection><terminal>", false,
         QStringLiteral("before")},
        {"two settings groups",
         "<root><settings><connection><sHost>first</sHost></connection></settings>"
         "<settings><connection><sHost>last</sHost></connection></settings></root>",
         true, QStringLiteral("last")},
        {"two groups in one settings",
         "<root><settings><connection><sHost>first</sHost><lPort>7</lPort></connection>"
         "<connection><sHost>last</sHost></connection></settings></root>",
         true, QStringLiteral("last")},
        {"damaged after the group",
         "<root><settings><connection><sHost>h</sHost></connection></settings><!-- c --><x></root>", false,
         QStringLiteral("before")},
    };
    const QString file = path(QStringLiteral("s.ztf"));
    for (const auto &c : cases) {
        writeBytes(file, c.data);
        clsSession whole;
        whole.sHost = QStringLiteral("before");
        const bool wholeOk = ReadSessionFile(whole, file);
        EXPECT_EQ(wholeOk, c.ok) << c.what;
        for (const ConnectionReader reader : {ConnectionReader::Quick, ConnectionReader::Full}) {
            clsSession s;
            s.sHost = QStringLiteral("before");
            EXPECT_EQ(LoadSessionConnection(s, file, reader), c.ok) << c.what;
            EXPECT_EQ(s.sHost, c.host) << c.what;
            EXPECT_EQ(s.sHost, whole.sHost) << c.what;
            EXPECT_EQ(s.lPort, whole.lPort) << c.what;
        }
    }
}

} // namespace
