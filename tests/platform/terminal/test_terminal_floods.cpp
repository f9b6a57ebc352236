// Megabytes handed to the terminal view in one piece: the screen model takes them in slices,
// so neither one long run of text nor random bytes exhaust the stack.
#include "platform/terminal/TerminalViewControl.h"

#include <QApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

TEST(TerminalFloods, OneHugeFeedIsTakenWhole)
{
    QByteArray random(4 * 1024 * 1024, '\0');
    QRandomGenerator gen(3);
    gen.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"one run of text", QByteArray(8 * 1024 * 1024, 'x') + "\r\nend"},
        {"text with 8-bit bytes", QByteArray(4 * 1024 * 1024, char(0xe9)) + "\r\nend"},
        {"random bytes", random + "\x18\x1b\\\x1b" "c\r\nend"}, // any sequence ended, then a full reset
    };
    for (const auto &c : cases) {
        TerminalViewControl view;
        view.feed(c.bytes);
        const QString screen = view.screenText();
        EXPECT_TRUE(screen.contains("end")) << c.name;
    }
}

} // namespace
