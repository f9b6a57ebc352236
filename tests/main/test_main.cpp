#include "tests/main/Instrumented.h"
#include "tests/peers/DesktopDisplay.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#ifdef ZELMOR_TEST_INSTRUMENTED
#include <sanitizer/common_interface_defs.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

// Under the checkers (scripts/sanitize), each report goes to a file of its own whose name
// says which test wrote it, for this process and for the programs it starts:
// <log_path>.<test>.<pid>. Then a report can be told to its test, and a test whose report
// is the checker's own failure can be run again. The test is the one ctest names with
// --gtest_filter; a run of several tests keeps the path as given.
void nameReportsAfterTheTest(int argc, char **argv)
{
#ifdef ZELMOR_TEST_INSTRUMENTED
    QString test;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--gtest_filter=")))
            test = arg.mid(15);
    }
    static const QRegularExpression one(QStringLiteral("^[A-Za-z0-9_./@-]+$"));
    if (test.isEmpty() || !one.match(test).hasMatch())
        return;
    test.replace(QLatin1Char('/'), QLatin1Char('~'));
    static const QRegularExpression logPath(QStringLiteral("(^|:)log_path=([^:]*)"));
    QByteArray path;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QString options = qEnvironmentVariable(name);
        const QRegularExpressionMatch m = logPath.match(options);
        if (!m.hasMatch() || m.captured(2).isEmpty())
            continue;
        const QString named = m.captured(2) + QLatin1Char('.') + test;
        options.replace(m.capturedStart(2), m.capturedLength(2), named);
        qputenv(name, options.toLocal8Bit());
        path = named.toLocal8Bit();
    }
    if (!path.isEmpty())
        __sanitizer_set_report_path(path.constData());
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
}

} // namespace

// Every test process runs offscreen with its own data and config folders, so no test
// ever reads or writes the real home. ZELMOR_TEST_DESKTOP ("1600x1000@1.5x": a screen and
// its scale) runs the cases on a desktop of their own instead: an X server with a window
// manager, started for this process and stopped as it ends.
int main(int argc, char **argv)
{
    nameReportsAfterTheTest(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    if (qEnvironmentVariableIsEmpty("ZELMOR_DATA_DIR"))
        qputenv("ZELMOR_DATA_DIR", root + "/data");
    if (qEnvironmentVariableIsEmpty("ZELMOR_CONFIG_DIR"))
        qputenv("ZELMOR_CONFIG_DIR", root + "/config");
    if (qEnvironmentVariableIsEmpty("ZELMOR_STATE_DIR"))
        qputenv("ZELMOR_STATE_DIR", root + "/state");
    qputenv("XDG_DATA_HOME", root + "/xdg-data");
    qputenv("XDG_CONFIG_HOME", root + "/xdg-config");
    qputenv("XDG_STATE_HOME", root + "/xdg-state");
    qputenv("XDG_CACHE_HOME", root + "/xdg-cache");

    std::unique_ptr<peers::DesktopDisplay> desktop;
    const QString desktopScreen = qEnvironmentVariable("ZELMOR_TEST_DESKTOP");
    if (!desktopScreen.isEmpty() && !listingOnly(argc, argv)) {
        QSize screen;
        int dpi = 0;
        if (!peers::DesktopDisplay::parse(desktopScreen, &screen, &dpi)) {
            std::fprintf(stderr, "ZELMOR_TEST_DESKTOP=%s is not of the form 1600x1000@1x\n", qPrintable(desktopScreen));
            return 2;
        }
        desktop = std::make_unique<peers::DesktopDisplay>();
        QString error;
        // A bound that only a broken server or manager reaches, on a loaded machine too.
        if (!desktop->start(screen, dpi, 60000, &error)) {
            std::fprintf(stderr, "the test desktop did not start: %s\n", qPrintable(error));
            return 2;
        }
        qputenv("DISPLAY", desktop->name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen"))) {
        // A test may give the offscreen platform its screens (":configfile=..."); nothing else.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    // The toolkit lets go of the display before the desktop stops.
    desktop.reset();
    return status;
}
