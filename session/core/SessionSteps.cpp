#include "session/core/SessionSteps.h"

#include "foundation/clsLogger.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

namespace {

// The steps already reported, by window. A window's entry goes when the window does, so
// that a new window at the same address starts afresh.
struct ReportedSteps {
    QMutex lock;
    QHash<const QObject *, QSet<QByteArray>> byWindow;
};

ReportedSteps &reported()
{
    static ReportedSteps steps;
    return steps;
}

// The file's name without its folders.
const char *baseName(const char *path)
{
    const char *name = path;
    for (const char *p = path; *p; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    return name;
}

// True the first time a step of the window is reported.
bool firstReport(const QObject &window, const StepPlace &step)
{
    const QByteArray key = QByteArray(step.file) + ':' + QByteArray::number(step.line) + ':' + step.function;
    ReportedSteps &steps = reported();
    const QMutexLocker locker(&steps.lock);
    const auto found = steps.byWindow.constFind(&window);
    if (found == steps.byWindow.cend()) {
        const QObject *key = &window;
        QObject::connect(&window, &QObject::destroyed, [key] {
            ReportedSteps &all = reported();
            const QMutexLocker gone(&all.lock);
            all.byWindow.remove(key);
        });
    } else if (found->contains(key)) {
        return false;
    }
    steps.byWindow[&window].insert(key);
    return true;
}

} // namespace

void reportFailedStep(const QObject &window, const StepPlace &step, const char *what) noexcept
{
    try {
        if (!objLogger.isLogging() || !firstReport(window, step))
            return;
        const QString text = what ? QString::fromUtf8(what) : QStringLiteral("an exception that carries no text");
        objLogger.error(QStringLiteral("SESSION - step failed and was skipped: ") + QString::fromUtf8(step.function)
                        + QStringLiteral(" (") + QString::fromUtf8(baseName(step.file)) + QLatin1Char(':')
                        + QString::number(step.line) + QStringLiteral("): ") + text);
    } catch (...) {
        // Reporting must not fail the sequence it reports on.
    }
}
