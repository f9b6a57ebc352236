// The quick connection reader against the full one: for written, cut, damaged and hand-made
// documents both must leave the same session, return the same answer and show the same
// messages.

#include "SessionTestSupport.h"

#include "model/ConnectionGroupScan.h"
#include "model/SessionDifferences.h"
#include "model/modSessionFile.h"

#include <functional>

using namespace sessiontest;

namespace {

struct Outcome
{
    bool ok;
    QStringList values;
    qsizetype messages;
};

class ConnectionScanTest : public SessionFixture
{
protected:
    using Start = std::function<void(clsSession &)>;

    // Reads the file into a session made by start with the given reader.
    Outcome read(const QString &file, const Start &start, ConnectionReader reader)
    {
        clsSession s;
        if (start)
            start(s);
        const qsizetype before = prompts.shown().size();
        Outcome o{LoadSessionConnection(s, file, reader), {}, 0};
        o.messages = prompts.shown().size() - before;
        for (const SessionMemberInfo &info : SessionMemberInfo::all())
            o.values << info.member + u'=' + show(info, s);
        return o;
    }

    // Both readers agree on data; the reason is printed when they do not.
    void expectSame(const QByteArray &data, const Start &start = {})
    {
        const QString file = path(QStringLiteral("s.ztf"));
        writeBytes(file, data);
        const Outcome quick = read(file, start, ConnectionReader::Quick);
        const Outcome full = read(file, start, ConnectionReader::Full);
        EXPECT_EQ(quick.ok, full.ok) << data.constData();
        EXPECT_EQ(quick.values, full.values) << data.constData();
        EXPECT_EQ(quick.messages, full.messages) << data.constData();
    }

    static ConnectionGroupScan::Result scan(const QByteArray &data)
    {
        ConnectionGroupScan::Elements elements;
        return ConnectionGroupScan::scan(data, true, elements);
    }

    QByteArray written(clsSession &s)
    {
        s.sSessionFile = path(QStringLiteral("w.ztf"));
        EXPECT_TRUE(WriteSessionFile(s));
        return readBytes(s.sSessionFile);
    }
};

TEST_F(ConnectionScanTest, WrittenFilesReadTheSameAndQuickly)
{
    clsSession plain;
    plain.ConnectionMethod = 3;
    plain.sHost = QStringLiteral("router <1> & \"2\"");
    plain.lPort = 2323;
    const QByteArray data = written(plain);
    // The writer's own form is what the scan reads itself.
    EXPECT_EQ(scan(data), ConnectionGroupScan::Result::Done);
    expectSame(data);

    // Random values (line breaks, markup, characters beyond ASCII) over random old values.
    QRandomGenerator rng(47);
    for (int i = 0; i < 60; ++i) {
        clsSession value;
        randomize(value, rng);
        const quint32 seed = rng.generate();
        expectSame(written(value), [seed](clsSession &s) {
            QRandomGenerator old(seed);
            randomize(s, old);
        });
    }
}

TEST_F(ConnectionScanTest, CutAndDamagedFilesReadTheSame)
{
    clsSession session;
    session.sHost = QStringLiteral("10.0.0.1");
    session.lPort = 22;
    const QByteArray data = written(session);
    const qsizetype groupEnd = data.indexOf("</connection>") + 13;
    ASSERT_GT(groupEnd, 13);
    // Cuts: every byte of the first tags, of the group's end and of the document's end, every
    // 7th between (each place in a tag is met somewhere), a few beyond.
    const auto step = [&](qsizetype n) -> qsizetype {
        if (n < 40 || (n > groupEnd - 30 && n < groupEnd + 3) || n > data.size() - 30)
            return 1;
        return n < groupEnd ? 7 : 301;
    };
    for (qsizetype n = 0; n <= data.size(); n += step(n))
        expectSame(data.left(n));

    // Damage: bytes replaced, put in or taken out, up to three times, most of them up to the
    // group's end, the others anywhere.
    static const QByteArray alphabet = QByteArrayLiteral("<>/&;!?: \t\r\n\0]=\"'aZ0-\xc3\xa9\xff");
    QRandomGenerator rng(4711);
    for (int i = 0; i < 400; ++i) {
        QByteArray damaged = data;
        const int edits = rng.bounded(1, 4);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = rng.bounded(qsizetype(rng.bounded(4) ? groupEnd : data.size()));
            const char c = alphabet.at(rng.bounded(alphabet.size()));
            switch (rng.bounded(3)) {
            case 0: damaged[at] = c; break;
            case 1: damaged.insert(at, c); break;
            default: damaged.remove(at, 1); break;
            }
        }
        expectSame(damaged);
    }
}

TEST_F(ConnectionScanTest, HandMadeDocumentsReadTheSame)
{
    const QByteArray member = "<sHost>h</sHost><lPort>7</lPort>";
    const QList<QByteArray> cases = {
        "",
        "<root/>",
        "<root></root>\n \n",
        "<root></root>x",
        "<root></root><!-- c -->",
        "<Root><settings><connection>" + member + "</connection></settings></Root>",
        "<x:root><settings><connection>" + member + "</connection></settings></x:root>",
        "<?xml version=\"1.0\"?><root><settings><connection>" + member + "</connection></settings></root>",
        "\xef\xbb\xbf<root><settings><connection>" + member + "</connection></settings></root>",
        " <root><settings><connection>" + member + "</connection></settings></root>",
        // Group and element names in any case; every connection group is read.
        "<root><SETTINGS><Connection><SHOST>a</SHOST></Connection><connection><lport>9</lport></connection>"
        "<connection><sHost>late</sHost></connection></SETTINGS></root>",
        // A "connection" in the header is not a connection group.
        "<root><header><connection/></header><settings><connection>" + member + "</connection></settings></root>",
        // What follows the group is read too.
        "<root><settings><connection>" + member + "</connection><terminal><<<",
        "<root><settings><connection>" + member + "</connection></settings><!-- c --></root>",
        // Duplicates: the last wins.
        "<root><settings><connection><sHost>a</sHost><sHost>b</sHost></connection></settings></root>",
        "<root><settings><connection>" + member + "</connection></settings><settings><connection><sHost>z</sHost>"
        "</connection></settings></root>",
        // Text, comments, CDATA and instructions where elements stand, or inside a value.
        "<root>x<settings><connection>" + member + "</connection></settings></root>",
        "<root><settings>x<connection>" + member + "</connection></settings></root>",
        "<root><settings><connection>x" + member + "</connection></settings></root>",
        "<root><settings><connection>" + member + "x</connection></settings></root>",
        "<root><header>x</header><settings><connection>" + member + "</connection></settings></root>",
        "<root><settings><connection><!--c-->" + member + "</connection></settings></root>",
        "<root><settings><connection><sHost><![CDATA[a<b]]></sHost></connection></settings></root>",
        "<root><settings><connection><sHost>a<?pi x?>b</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>a<b>c</b>d</sHost></connection></settings></root>",
        // References, blanks, line ends and characters beyond ASCII in a value.
        "<root><settings><connection><sHost>&lt;a&amp;b&gt;&quot;&apos;</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>&#65;&#x42;</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>&nbsp;</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>&amp</sHost></connection></settings></root>",
        "<root><settings><connection><sHost> a\tb\n</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>a\r\nb\rc</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>\xc3\xa9</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>\xff</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>a]]>b</sHost></connection></settings></root>",
        "<root><settings><connection><sHost>\x01</sHost></connection></settings></root>",
        // Attributes and blanks in tags; mismatched and unclosed tags.
        "<root><settings><connection><sHost a=\"1\">h</sHost></connection></settings></root>",
        "<root><settings><connection><sHost >h</sHost ></connection></settings></root>",
        "<root><settings><connection><sHost>h</shost></connection></settings></root>",
        "<root><settings><connection><sHost>h</connection></settings></root>",
        "<root><settings><connection><sHost>h",
        "<root><settings><connection><1a>h</1a></connection></settings></root>",
        // Values the members cannot take: the members before keep what they read.
        "<root><settings><connection><sHost>h</sHost><lPort>abc</lPort><ComPort>2</ComPort></connection></settings></root>",
        "<root><settings><connection><sHost>h</sHost><lPort>70000</lPort></connection></settings></root>",
        "<root><settings><connection><ComBaud>12x</ComBaud><bAutoConnect>maybe</bAutoConnect></connection></settings></root>",
        // Members that the connection reader leaves alone, and unknown ones.
        "<root><settings><connection><sPassword>x</sPassword><ProxyHostname>p</ProxyHostname><Bogus>1</Bogus>"
        "</connection></settings></root>",
    };
    const auto start = [](clsSession &s) { s.sHost = QStringLiteral("before"); };
    for (const QByteArray &c : cases)
        expectSame(c, start);

    // Nesting deeper than the quick reader goes, and deeper than the full reader takes.
    for (const int depth : {70, 300}) {
        QByteArray deep = "<root>";
        for (int i = 0; i < depth; ++i)
            deep += "<d>";
        for (int i = 0; i < depth; ++i)
            deep += "</d>";
        expectSame(deep + "<settings><connection><sHost>h</sHost></connection></settings></root>", start);
    }
}

TEST_F(ConnectionScanTest, DifferencesFromANewSessionGiveTheSessionBack)
{
    const auto values = [](const clsSession &s) {
        QStringList v;
        for (const SessionMemberInfo &info : SessionMemberInfo::all())
            v << info.member + u'=' + show(info, s);
        return v;
    };
    const clsSession fresh;
    EXPECT_EQ(values(*SessionDifferences(fresh).toSession()), values(fresh));
    QRandomGenerator rng(99);
    for (int i = 0; i < 20; ++i) {
        clsSession s;
        randomize(s, rng);
        EXPECT_EQ(values(*SessionDifferences(s).toSession()), values(s));
        // Applied over other values, the differences leave those others as they were.
        clsSession other;
        randomize(other, rng);
        const QStringList before = values(other);
        SessionDifferences(fresh).applyTo(other);
        EXPECT_EQ(values(other), before);
    }
}

} // namespace
