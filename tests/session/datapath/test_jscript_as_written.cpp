// JScript files as users write them, run as a session runs them: each case of the corpus
// files (*.jst) is the session's post-processing script, chosen in its settings, and its
// function Process runs on what the peer sends. A case is
//   === name
//   <JScript defining Process(data)>
//   --- output          (then the lines the window shows: what Process returned)
// or
//   --- error N         (the error box of the post-processing script, with that number)
#include "tests/session/datapath/ScriptingFixture.h"

#include <QDir>
#include <QRegularExpression>

namespace {

struct Case {
    QString file, name, code;
    QStringList output;
    int errorNumber = 0;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << (c.file + u'/' + c.name).toStdString();
}

std::vector<Case> loadCases()
{
    std::vector<Case> cases;
    const QDir dir(QStringLiteral(JSCRIPT_CORPUS_DIR));
    static const QRegularExpression errorRe(QStringLiteral("^--- error (\\d+)"));
    for (const QString &fileName : dir.entryList({QStringLiteral("*.jst")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(fileName));
        if (!f.open(QIODevice::ReadOnly)) continue;
        enum { Code, Output, None } mode = None;
        Case *cur = nullptr;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (line.startsWith(u"=== ")) {
                cases.push_back(Case{fileName.section(u'.', 0, 0), line.mid(4).trimmed(), {}, {}, 0});
                cur = &cases.back();
                mode = Code;
            } else if (!cur) {
                continue;
            } else if (line.startsWith(u"--- output")) {
                mode = Output;
            } else if (const auto m = errorRe.match(line); m.hasMatch()) {
                cur->errorNumber = m.captured(1).toInt();
                mode = None;
            } else if (mode == Code) {
                cur->code += line + u'\n';
            } else if (mode == Output) {
                cur->output << line;
            }
        }
    }
    for (Case &c : cases)   // trailing blank lines of an output block are layout
        while (!c.output.isEmpty() && c.output.last().isEmpty()) c.output.removeLast();
    return cases;
}

class JScriptAsWritten : public ScriptingFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P(JScriptAsWritten, Runs)
{
    const Case &c = GetParam();
    writeScript("case.js", c.code.toLatin1());
    session().bPostProcessing = true;
    session().sPostProcessingScript = "case.js";
    session().sPostProcessingLanguage = "JScript";
    session().sPostProcessingFunction = "Process";
    w->ApplySessionToWindow(true);
    ASSERT_TRUE(w->state().PostProcessingScriptHost);
    if (!c.errorNumber) {
        ASSERT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
        ASSERT_TRUE(w->state().bHasPPFunction);
    }
    w->CLEAR_DATA();
    peer.reply("go");
    if (c.errorNumber) {
        const QRegularExpression number(QStringLiteral("\\bError Number: %1\\b").arg(c.errorNumber));
        const auto boxed = [&] {
            for (const auto &shown : prompts.shown())
                if (shown.text.contains(number)) return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(boxed, 10000)) << prompts.lastMessage().text.toStdString();
        return;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewText().isEmpty() || !prompts.shown().isEmpty(); }, 10000));
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
    QStringList shown = viewText().split(u'\n');
    while (!shown.isEmpty() && shown.last().isEmpty()) shown.removeLast();
    EXPECT_EQ(shown.join(u'\n').toStdString(), c.output.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Corpus, JScriptAsWritten, ::testing::ValuesIn(loadCases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             QString n = info.param.file + u'_' + info.param.name;
                             n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return n.toStdString();
                         });

} // namespace
