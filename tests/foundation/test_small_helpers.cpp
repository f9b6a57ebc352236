/*
 * Covers a set of small independent helpers: URL encoding, key filters, check box values, service
 * states and balloon tips. The first ones are plain functions checked against tables of inputs and
 * results. The service test goes through the global logger and must put it back as it was, while
 * the balloon test needs widgets and a running event loop, because balloons are shown and deleted
 * through events.
 */
#include "foundation/BalloonTooltip.h"
#include "foundation/clsLogger.h"
#include "foundation/modGeneric.h"
#include "foundation/modService.h"
#include "foundation/modTooltip.h"
#include "foundation/modURLEncode.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using automation::Variant;

TEST(URLEncode, KeepsOnlyLettersAndDigits)
{
    struct Case { QString text; bool drop; const char *expected; };
    // Characters are encoded as single bytes, so U+00E9 gives %E9 and not the two bytes of UTF-8.
    // The euro sign has no such byte and turns into a question mark, which is itself encoded as
    // %3F. With drop set, blanks vanish instead of becoming %20.
    const Case cases[] = {
        {QStringLiteral("a b-c"), false, "a%20b%2Dc"},
        {QStringLiteral("a b-c"), true, "ab%2Dc"},
        {QStringLiteral("\r\n"), false, "%0D%0A"},
        {QStringLiteral("~_."), false, "%7E%5F%2E"},
        {QString::fromLatin1("\x01\xff\xe9"), false, "%01%FF%E9"},
        {QStringLiteral("Az09"), false, "Az09"},
        {QString(QChar(0x20AC)), false, "%3F"}, // no single-byte code
        {QString(), false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(URLEncode(c.text, c.drop), QLatin1String(c.expected)) << qPrintable(c.text);
}

TEST(KeyFilters, NumericAndNameKeys)
{
    const QString extra = QStringLiteral(",*#()-. ");
    for (char key : {'(', '-', ' ', '0', '9'})
        EXPECT_EQ(FilterNumericKey(key, extra), key) << key;
    // A result of 0 means that the key is refused; an accepted key comes back unchanged. Backspace
    // (8) passes without being listed, but carriage return (13) needs to be among the extra
    // characters.
    EXPECT_EQ(FilterNumericKey('a', extra), 0);
    EXPECT_EQ(FilterNumericKey('5', QString()), '5');
    EXPECT_EQ(FilterNumericKey(8, QString()), 8);
    EXPECT_EQ(FilterNumericKey('-', QString()), 0);
    EXPECT_EQ(FilterNumericKey(13, QString()), 0);
    EXPECT_EQ(FilterNumericKey(13, QStringLiteral("\r")), 13);
    EXPECT_EQ(FilterNumericKey('A', QStringLiteral("a")), 0); // letter case counts
    EXPECT_EQ(FilterNumericKey(-1, QString()), 0);

    for (char key : {'a', 'Z', '5', ' ', '-', '(', ')', '&', '[', ']', '_'})
        EXPECT_EQ(FilterNameKey(key, QString()), key) << key;
    // These control codes pass without being listed as extra characters, while code 3 below does
    // not.
    for (int key : {8, 22, 23, 24})
        EXPECT_EQ(FilterNameKey(std::int16_t(key), QString()), key);
    EXPECT_EQ(FilterNameKey(3, QString()), 0);
    EXPECT_EQ(FilterNameKey('.', QString()), 0);
    EXPECT_EQ(FilterNameKey('/', QString()), 0);
    EXPECT_EQ(FilterNameKey('.', QStringLiteral("./")), '.');
    EXPECT_EQ(FilterNameKey('/', QStringLiteral("./")), '/');
}

TEST(CheckValues, OnlyTheBooleanTrueValueChecks)
{
    EXPECT_EQ(BooleanToCheckValue(Variant(true)), 1);
    EXPECT_EQ(BooleanToCheckValue(Variant(std::int16_t(-1))), 1);
    // As a 16-bit integer, true is -1, so 1 does not check the box. The way back is looser: both 1
    // and 2 count as true.
    EXPECT_EQ(BooleanToCheckValue(Variant(std::int16_t(1))), 0);
    EXPECT_EQ(BooleanToCheckValue(Variant(false)), 0);
    EXPECT_EQ(BooleanToCheckValue(Variant::null()), 0);
    EXPECT_EQ(BooleanToCheckValue(Variant()), 0);
    EXPECT_FALSE(CheckValueToBoolean(0));
    EXPECT_TRUE(CheckValueToBoolean(1));
    EXPECT_TRUE(CheckValueToBoolean(2));
}

TEST(ServiceState, TelephonyRunsAndTheQueryIsLogged)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("debug.log"));
    objLogger.setLogFilePath(log);
    objLogger.EnableLogging();
    EXPECT_EQ(QueryServiceState(QStringLiteral("TapiSrv"), QStringLiteral(".")), 4);
    EXPECT_EQ(QueryServiceState(QStringLiteral("NoSuchService"), QStringLiteral(".")), -1);
    // Logging ends before the file is read, and the path is reset so that later tests do not write
    // into this temporary folder.
    objLogger.DisableLogging();
    objLogger.setLogFilePath(QString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(" [INFO]\tQueryService : TapiSrv\r\n"));

    EXPECT_EQ(ServiceStateText(4), QStringLiteral("Service Is Running"));
    EXPECT_EQ(ServiceStateText(7), QStringLiteral("Service Paused"));
    EXPECT_EQ(ServiceStateText(-1), QStringLiteral("Service Not Found"));
    // Windows numbers its service states from 1 to 7, so 0 and 8 lie just outside and get the
    // fallback text.
    EXPECT_EQ(ServiceStateText(0), QStringLiteral("Unknown State"));
    EXPECT_EQ(ServiceStateText(8), QStringLiteral("Unknown State"));
}

TEST(BalloonTooltip, SecondBalloonReplacesTheFirst)
{
    QWidget window;
    QWidget *first = new QWidget(&window);
    QWidget *second = new QWidget(&window);
    window.show();

    ShowBalloonTooltip(first, QStringLiteral("one"), false);
    // A QPointer turns null when its object is deleted, which is how the test sees below that the
    // first balloon is gone.
    QPointer<BalloonTooltip> one = CurrentBalloonTooltip();
    ASSERT_TRUE(one);
    one->popUp();
    EXPECT_TRUE(one->isVisible());

    ShowBalloonTooltip(second, QStringLiteral("Save && go"), true);
    QPointer<BalloonTooltip> two = CurrentBalloonTooltip();
    ASSERT_TRUE(two);
    EXPECT_NE(one, two);
    // Objects given to deleteLater() wait for the event loop; this carries out such deletions now,
    // so the checks below do not depend on timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(one.isNull());
    EXPECT_EQ(window.findChildren<BalloonTooltip *>().size(), 1);

    EXPECT_EQ(two->text(), QStringLiteral("Save && go"));
    EXPECT_EQ(two->textFormat(), Qt::PlainText);
    EXPECT_TRUE(two->isCentred());
    EXPECT_EQ(two->palette().color(QPalette::Window), QColor(247, 252, 203));
    // The limit applies to the text, so the margin and frame on both sides are taken off the
    // widget's maximum width first.
    EXPECT_LE(two->maximumWidth() - 2 * (two->margin() + two->frameWidth()), BalloonTooltip::MaxTipWidth);

    // It shows by itself while the mouse rests over its control.
    EXPECT_FALSE(two->isVisible());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(second, &enter);
    // The balloon may appear after a delay, so the event loop runs for up to five seconds. Leaving
    // must hide it at once, with no loop run in between.
    EXPECT_TRUE(QTest::qWaitFor([&] { return two->isVisible(); }, 5000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(second, &leave);
    EXPECT_FALSE(two->isVisible());

    // The tip goes with its control.
    delete second;
    EXPECT_EQ(CurrentBalloonTooltip(), nullptr);
}
