// Runs the tables of small programs in corpus/*.vbt. Each case is
//   === name
//   <VBScript>
//   --- output            (then the expected lines written with Print)
// or
//   --- error N line L    (the error the engine reports, compile or run time; lines
//                          written before it still have to match when "--- output" follows)
#include "PrintObject.h"
#include "platform/script/ScriptEngine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// An errorNumber of 0 means the program must run to its end. Expected output is independent of
// that, so a case can ask for both an error and the lines printed before it.
struct Case {
    QString file, name, code;
    QStringList output;
    int errorNumber = 0;
    int errorLine = 0;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a failing case as
// file/name.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << (c.file + u'/' + c.name).toStdString();
}

std::vector<Case> loadCases()
{
    std::vector<Case> cases;
    const QDir dir(QStringLiteral(SCRIPT_CORPUS_DIR));
    for (const QString &fileName : dir.entryList({QStringLiteral("*.vbt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(fileName));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        // Points into cases, and a later push_back may move the elements, so it is set again right
        // after each one. It starts as null for each file, which makes lines before the first
        // "===" header be skipped.
        Case *cur = nullptr;
        enum { Code, Output, None } mode = None;
        static const QRegularExpression errorRe(QStringLiteral("^--- error (\\d+) line (\\d+)"));
        for (const QString &line : lines) {
            if (line.startsWith(u"=== ")) {
                cases.push_back(Case{fileName.section(u'.', 0, 0), line.mid(4).trimmed(), {}, {}, 0, 0});
                cur = &cases.back();
                mode = Code;
            } else if (!cur) {
                continue;
            } else if (line.startsWith(u"--- output")) {
                mode = Output;
            } else if (const auto m = errorRe.match(line); m.hasMatch()) {
                cur->errorNumber = m.captured(1).toInt();
                cur->errorLine = m.captured(2).toInt();
                // Lines after an error marker are ignored until an output marker or a new case
                // changes the mode.
                mode = None;
            } else if (mode == Code) {
                cur->code += line + u'\n';
            } else if (mode == Output) {
                cur->output << line;
            }
        }
        // Goes over the cases of earlier files again too; they are already trimmed, so nothing
        // changes for them.
        for (Case &c : cases)   // trailing blank lines of an output block are layout
            while (!c.output.isEmpty() && c.output.last().isEmpty()) c.output.removeLast();
    }
    return cases;
}

class ScriptCorpus : public testing::TestWithParam<Case> {};

TEST_P(ScriptCorpus, Runs)
{
    const Case &c = GetParam();
    script::ScriptEngine engine;
    auto *print = new PrintObject;
    // Keeps the object alive until the end of the test, where its collected lines are read through
    // print.
    automation::ObjectRef keep(print);
    engine.addObject(QStringLiteral("Out"), keep, true);
    const bool ok = engine.addCode(c.code);
    if (c.errorNumber) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(engine.error().number, c.errorNumber) << engine.error().description.toStdString();
        EXPECT_EQ(engine.error().line, c.errorLine);
    } else {
        EXPECT_TRUE(ok) << engine.error().number << " " << engine.error().description.toStdString() << " line "
                        << engine.error().line << ": " << engine.error().text.toStdString();
    }
    // Checked for error cases as well: one without an output block must print nothing before it
    // fails.
    EXPECT_EQ(print->lines.join(u'\n').toStdString(), c.output.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Corpus, ScriptCorpus, testing::ValuesIn(loadCases()),
                         [](const testing::TestParamInfo<Case> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. Case names in one file that differ
                             // only in other characters, such as "a-b" and "a b", would both
                             // become "a_b" and collide.
                             QString n = info.param.file + u'_' + info.param.name;
                             n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return n.toStdString();
                         });

} // namespace
