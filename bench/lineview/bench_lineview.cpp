// Appends received text into the line view and into a QPlainTextEdit (the widget most
// serial monitors use) the way a session window does: 4 KiB blocks, the view following
// the end after every block, repaints coalesced to at most one per 16 ms frame. Prints
// lines per second and heap bytes per line of both, each the median of runs of the two in
// turn; the process takes memory as the program does (app/main.cpp).
//
//   bench_lineview [--lines N]    (default 300,000 lines of 78 characters; the peer alone
//                                  needs about 50 s for 1,000,000)

#include "bench/BenchRuns.h"
#include "foundation/ProcessMemory.h"
#include "platform/lineview/LineViewControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Feeds one prebuilt text to two widgets through the same loop and compares their speed and heap
// growth. The main function makes the text once and wraps each widget in a closure that hands
// measure three functions: create, append and follow. For each run measure creates the widget,
// times it, deletes it and returns both figures. The runs alternate, their figures gather in four
// vectors, and the medians are printed. Memory preparation and the choice of platform come before
// the application object.
constexpr int kBlockSize = 4096;
constexpr int kFrameMs = 16; // repaints coalesced to one per frame
constexpr int kLineLength = 78;
constexpr int kRuns = 5;

struct Figures
{
    double linesPerSecond = 0;
    double bytesPerLine = 0;
};

size_t heapInUse()
{
    // Large requests get mappings of their own, which uordblks does not count; without hblkhd, big
    // text buffers would be missing from the sum.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QByteArray receivedText(int lines)
{
    static const char *samples[] = {
        "ERROR sensor 12 reported \"overrange\" /* retry */ value=0x1F ok",
        "temp=23.5 humidity=41 fail count 0 status \"normal\"",
        "AT+CSQ +CSQ: 17,99 OK",
        "boot: loading image 3 of 7 from flash at 0x0800C000",
    };
    QByteArray text;
    // A line takes 79 bytes with its newline, so the default 300,000 lines make 23,700,000 bytes.
    // The cast comes before the product, which would leave the range of int above some 27 million
    // lines.
    text.reserve(static_cast<qsizetype>(lines) * (kLineLength + 1));
    for (int i = 0; i < lines; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(8, '0') + ' ' + samples[i % 4];
        // Number and space take 9 characters and the first sample 62, so 7 dots fill that line to
        // 78. The last argument cuts longer lines, which keeps the length fixed.
        line = line.leftJustified(kLineLength, '.', true);
        text += line;
        text += '\n';
    }
    return text;
}

Figures measure(int lines, const QByteArray &text, const std::function<QWidget *()> &create,
                const std::function<void(QWidget *, const QByteArray &)> &append,
                const std::function<void(QWidget *)> &follow)
{
    // Read before the widget exists, so the widget's own memory is spread over the lines too.
    const size_t before = heapInUse();
    QWidget *widget = create();
    widget->resize(800, 600);
    widget->show();
    // The first showing is handled before the clock starts and stays out of the rate.
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer frame;
    frame.start();
    for (qsizetype at = 0; at < text.size(); at += kBlockSize) {
        // The block points into text without a copy, so text must outlive its use. A block holds
        // 51 whole lines and 67 bytes of the next, so an append has to carry on a line left
        // unfinished. The last of the default's 5787 blocks has 544 bytes.
        append(widget, QByteArray::fromRawData(text.constData() + at,
                                               std::min<qsizetype>(kBlockSize, text.size() - at)));
        follow(widget);
        if (frame.elapsed() >= kFrameMs) {
            QApplication::processEvents();
            frame.restart();
        }
    }
    // Repaints still pending after the last block count towards the time.
    QApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    Figures f;
    f.linesPerSecond = lines / seconds;
    // The widget must still be alive here, as its text is what is being weighed.
    f.bytesPerLine = static_cast<double>(heapInUse() - before) / lines;
    delete widget;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    foundation::prepareMemoryForBulkData();
    // Qt picks its platform plugin in the application's constructor, so this has to be set first;
    // no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int lines = 300000;
    for (int i = 1; i + 1 < argc; ++i) {
        // A value that is not a number reads as 0 and becomes 1, since measure divides by the line
        // count.
        if (std::strcmp(argv[i], "--lines") == 0)
            lines = std::max(1, std::atoi(argv[i + 1]));
    }
    const QByteArray text = receivedText(lines);

    // The samples hold quoted text, a comment and words from these lists, so the highlighting has
    // something to find.
    LineViewLanguage language;
    language.keywords = QStringLiteral("error\nfail");
    language.words2 = QStringLiteral("ok\nstatus");
    language.words3 = QStringLiteral("temp");
    language.stringDelimiters = QStringLiteral("\"");
    language.commentStart = QStringLiteral("/*");
    language.commentEnd = QStringLiteral("*/");

    const auto ours = [&] {
        return measure(
            lines, text,
            [&] {
                auto *view = new LineViewControl;
                view->registerLanguage(QStringLiteral("bench"), language);
                view->setLanguage(QStringLiteral("bench"));
                view->setColorHighlighting(true);
                view->setLineNumbersShown(true);
                return view;
            },
            [](QWidget *w, const QByteArray &block) { static_cast<LineViewControl *>(w)->appendText(block); },
            [](QWidget *w) {
                auto *view = static_cast<LineViewControl *>(w);
                const int last = view->lineCount() - 1;
                view->setCaret(last, view->lineLength(last));
            });
    };
    const auto peer = [&] {
        return measure(
            lines, text,
            [] {
                auto *edit = new QPlainTextEdit;
                edit->setReadOnly(true);
                // An undo history would otherwise grow with every insertion and count as the
                // peer's memory.
                edit->setUndoRedoEnabled(false);
                return edit;
            },
            [](QWidget *w, const QByteArray &block) {
                auto *edit = static_cast<QPlainTextEdit *>(w);
                // A cursor of its own on the document inserts at the end without moving the
                // widget's visible one.
                QTextCursor cursor(edit->document());
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(QString::fromLatin1(block));
            },
            [](QWidget *w) {
                auto *edit = static_cast<QPlainTextEdit *>(w);
                edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
            });
    };
    // Each run gives two figures, so the turns are written out here: bench::alternating takes one
    // number per call.
    std::vector<double> oursRate, peerRate, oursBytes, peerBytes;
    for (int i = 0; i < kRuns; ++i) {
        const Figures o = ours();
        oursRate.push_back(o.linesPerSecond);
        oursBytes.push_back(o.bytesPerLine);
        const Figures p = peer();
        peerRate.push_back(p.linesPerSecond);
        peerBytes.push_back(p.bytesPerLine);
    }
    const double oursLines = bench::median(oursRate);
    const double peerLines = bench::median(peerRate);
    const double oursPerLine = bench::median(oursBytes);
    const double peerPerLine = bench::median(peerBytes);

    std::printf("bench: lineview.append ours=%.0f peer=%.0f unit=lines/s ratio=%.2f target=5\n",
                oursLines, peerLines, oursLines / peerLines);
    // The ratio is turned round against the one above, so that in both a larger value favours
    // ours.
    std::printf("bench: lineview.memory ours=%.1f peer=%.1f unit=bytes/line ratio=%.2f target=1\n",
                oursPerLine, peerPerLine, peerPerLine / oursPerLine);
    return 0;
}
