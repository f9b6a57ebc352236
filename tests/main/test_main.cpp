#include <QApplication>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

// Every test process runs offscreen with its own data and config folders, so no test
// ever reads or writes the real home.
int main(int argc, char **argv)
{
    // A test may give the offscreen platform its screens (":configfile=..."); nothing else.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
