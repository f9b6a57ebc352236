#include "platform/terminal/TerminalViewControl.h"

#include <QFont>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The lit pixel columns of one screen row, as [first, last] spans of neighbouring columns.
QList<std::pair<int, int>> litSpans(const QImage &img, int top, int height, const QColor &back)
{
    QList<std::pair<int, int>> spans;
    for (int x = 0; x < img.width(); ++x) {
        bool lit = false;
        for (int y = top; y < top + height && !lit; ++y)
            lit = img.pixelColor(x, y) != back;
        if (!lit)
            continue;
        if (!spans.isEmpty() && spans.last().second == x - 1)
            spans.last().second = x;
        else
            spans.append({x, x});
    }
    return spans;
}

// Rows of bars, one per cell, with one cell drawn with attributes: every bar lies in its
// own cell, whatever the run of plain cells before it, so text never drifts from its
// columns. Sizes are picked whose font advance is not a whole number of pixels.
TEST(TerminalCellColumns, EveryCellIsDrawnAtItsColumn)
{
    // A reversed cell holds a blank: it shows as a lit block filling its cell.
    const struct {
        const char *name;
        QByteArray cell;
    } attributes[] = {{"bold", "\x1b[1m|"}, {"blue", "\x1b[34m|"}, {"underline", "\x1b[4m|"}, {"reverse", "\x1b[7m "}};
    const QColor back(0, 0, 0);
    for (int pixels : {11, 13, 15}) {
        TerminalViewControl view;
        view.setEmulation(TerminalEmulation::VT100);
        view.setScreenSize(2, 80);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(pixels);
        view.setFont(font);
        view.setBackColor(back);
        view.setForeColor(QColor(255, 255, 255));
        view.resize(view.sizeHint());
        view.show();
        const int w = view.cellWidth(), h = view.cellHeight();
        for (const auto &a : attributes) {
            for (int k = 0; k < 80; k += 3) {
                QByteArray row = "\x1b[?25l\x1b[H\x1b[2J" + QByteArray(k, '|') + a.cell + "\x1b[0m" + QByteArray(79 - k, '|');
                view.feed(row);
                const QImage img = view.viewport()->grab().toImage();
                const auto spans = litSpans(img, 0, h, back);
                ASSERT_EQ(spans.size(), 80) << a.name << " at " << k << ", " << pixels << " px";
                int misplaced = -1;
                for (int c = 0; c < 80 && misplaced < 0; ++c) {
                    if (spans[c].first < c * w || spans[c].second >= (c + 1) * w)
                        misplaced = c;
                }
                EXPECT_EQ(misplaced, -1) << a.name << " run at " << k << ", " << pixels << " px: the first cell drawn outside its column";
            }
        }
    }
}

} // namespace
