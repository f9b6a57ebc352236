#include "foundation/clsLogger.h"
#include "platform/automation/AutomationError.h"
#include "session/core/SessionSteps.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The debug log on a file of the test's own; the failure lines it holds.
class SessionStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        objLogger.setLogFilePath(dir.filePath("debug.log"));
        objLogger.EnableLogging();
        ASSERT_TRUE(objLogger.isLogging());
    }
    void TearDown() override
    {
        objLogger.DisableLogging();
        objLogger.setLogFilePath(QString());
    }
    QStringList failureLines() const
    {
        QFile file(dir.filePath("debug.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.contains("step failed"))
                lines.append(QString::fromLatin1(line.trimmed()));
        }
        return lines;
    }

    QTemporaryDir dir;
};

// One step, one place in the code, whatever it throws.
void throwingStep(const QObject &window, const std::function<void()> &failure)
{
    sessionStep(window, failure);
}

void anotherThrowingStep(const QObject &window)
{
    sessionStep(window, [] { throw std::runtime_error("another failure"); });
}

TEST_F(SessionStepsTest, FailedStepIsLoggedOncePerStepAndWindow)
{
    QObject first;
    throwingStep(first, [] { throw std::runtime_error("the port vanished"); });
    ASSERT_EQ(failureLines().size(), 1);
    const QString line = failureLines().first();
    EXPECT_TRUE(line.contains("[ERROR]")) << line.toStdString();
    EXPECT_TRUE(line.contains("throwingStep")) << line.toStdString();
    EXPECT_TRUE(line.contains("test_session_steps.cpp:")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(": the port vanished")) << line.toStdString();

    // The same step failing again in the same window adds nothing, whatever it says.
    throwingStep(first, [] { throw std::runtime_error("the port vanished"); });
    throwingStep(first, [] { throw std::logic_error("something else"); });
    EXPECT_EQ(failureLines().size(), 1);

    // Another step of the window, and the same step in another window, are each logged.
    anotherThrowingStep(first);
    QObject second;
    throwingStep(second, [] { throw std::runtime_error("second window"); });
    const QStringList lines = failureLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains("anotherThrowingStep") && lines[1].endsWith(": another failure"));
    EXPECT_TRUE(lines[2].contains("throwingStep") && lines[2].endsWith(": second window"));

    // A step that succeeds logs nothing.
    throwingStep(second, [] {});
    EXPECT_EQ(failureLines().size(), 3);
}

TEST_F(SessionStepsTest, FailureTextByKind)
{
    struct Case {
        const char *label;
        std::function<void()> failure;
        const char *ends;
    };
    const Case cases[] = {
        {"automation error", [] { throw automation::AutomationError(5, "Bad call"); }, "Bad call"},
        {"no text", [] { throw 42; }, ": an exception that carries no text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QObject window;
        const qsizetype before = failureLines().size();
        throwingStep(window, c.failure);
        const QStringList lines = failureLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_TRUE(lines.last().contains(QLatin1String(c.ends))) << lines.last().toStdString();
    }
}

// Off, the log neither gets the line nor uses up the step's one report.
TEST_F(SessionStepsTest, NothingWhileTheLogIsOff)
{
    QObject window;
    objLogger.DisableLogging();
    throwingStep(window, [] { throw std::runtime_error("unseen"); });
    objLogger.EnableLogging();
    EXPECT_TRUE(failureLines().isEmpty());
    throwingStep(window, [] { throw std::runtime_error("seen"); });
    const QStringList lines = failureLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(": seen"));
}

} // namespace
