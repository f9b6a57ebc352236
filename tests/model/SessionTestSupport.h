/*
 * Shared helpers for the session tests: random session values, text forms of members, whole-file
 * reads and writes, and a fixture. The helpers go through SessionMemberInfo::all(), so a member
 * listed there is covered without naming it in a test. All randomness comes from the caller's
 * generator, so a fixed seed gives the same session again.
 */
#pragma once

#include "model/SessionMemberInfo.h"
#include "model/SessionRef.h"

#include "foundation/CredentialPassPhrases.h"
#include "platform/automation/Conversions.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sessiontest {

// Texts that stress the file's text form: blanks at the ends, line breaks, markup
// characters and characters beyond Latin-1.
inline QString randomText(QRandomGenerator &rng)
{
    static const QStringList pieces = {
        QStringLiteral("a"), QStringLiteral("Z9"), QStringLiteral(" "), QStringLiteral("\t"),
        QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("&"), QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("\u00e9"),
        QStringLiteral("\u20ac"), QStringLiteral("\u65e5"), QStringLiteral("]]>"), QStringLiteral("&amp;"),
    };
    QString text;
    // The upper bound is exclusive: 0 to 7 pieces, so an empty text occurs too.
    const int n = rng.bounded(0, 8);
    for (int i = 0; i < n; ++i)
        text += pieces.at(rng.bounded(pieces.size()));
    return text;
}

// Gives every member a random value of its kind (ports within 0..65535).
inline void randomize(clsSession &session, QRandomGenerator &rng)
{
    for (const SessionMemberInfo &info : SessionMemberInfo::all()) {
        automation::Variant v;
        switch (info.kind) {
        case SessionMemberInfo::Text: v = randomText(rng); break;
        case SessionMemberInfo::Bool: v = bool(rng.bounded(2)); break;
        // The bounds are passed as int because the exclusive upper one, 32768, does not fit in an
        // Int16.
        case SessionMemberInfo::Int16: v = std::int16_t(rng.bounded(-32768, 32768)); break;
        case SessionMemberInfo::Int32: v = std::int32_t(rng.generate()); break;
        case SessionMemberInfo::Port: v = std::int32_t(rng.bounded(0, 65536)); break;
        }
        info.setValue(session, v);
    }
}

inline QString show(const SessionMemberInfo &info, const clsSession &s)
{
    return automation::CStr(info.value(s));
}

// A file that cannot be opened gives the same empty array as an empty file.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failed ASSERT leaves only this function, so the calling test runs on with the file
    // unwritten.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A private folder, scripted prompts and the pass phrases at their defaults.
class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Answers each request with the default passed in; the source outlives the fixture object,
        // so TearDown clears it.
        CredentialPassPhrases::setSource([](const QString &, const QString &d) { return d; });
    }
    void TearDown() override { CredentialPassPhrases::setSource({}); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
};

} // namespace sessiontest
