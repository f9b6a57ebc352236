/*
 * Prints a range of a Scintilla view page by page. For each page the header, footer and frame are
 * drawn first, which shrinks the page rectangle to what is left for text; Scintilla then fills
 * that and returns where the next page starts. The time stamp is taken once per print, so its
 * pages agree.
 */
#include "platform/lineview/LineViewPrinter.h"

#include <Qsci/qsciscintillabase.h>

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

LineViewPrinter::LineViewPrinter()
    : QsciPrinter(QPrinter::HighResolution)
{
}

void LineViewPrinter::formatPage(QPainter &painter, bool drawing, QRect &area, int pageNumber)
{
    const QFont font(QStringLiteral("Sans Serif"), 8);
    const QFontMetrics metrics(font, painter.device());
    const int lineHeight = metrics.height();
    const QRect header(area.left(), area.top(), area.width(), lineHeight);
    const QRect footer(area.left(), area.bottom() - lineHeight + 1, area.width(), lineHeight);
    if (drawing) {
        painter.save();
        painter.setFont(font);
        painter.setPen(QPen(Qt::black, 0)); // a cosmetic pen: one device pixel
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, m_stamp);
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("Page %1").arg(pageNumber));
    }
    // The area shrinks even when nothing is drawn, so a measuring pass gets the same text
    // rectangle as a drawing one.
    const int gap = lineHeight / 2;
    area.setTop(header.bottom() + 1 + gap);
    area.setBottom(footer.top() - 1 - gap);
    if (drawing) {
        // An outline reaches one pixel beyond the rectangle's width and height, hence the -1.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    area.adjust(gap, gap, -gap, -gap);
}

int LineViewPrinter::printPositions(QsciScintillaBase *view, long from, long to)
{
    QPainter painter;
    if (!painter.begin(this))
        return -1;
    m_stamp = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    int pages = 0;
    long position = from;
    for (;;) {
        QRect area(0, 0, width(), height());
        formatPage(painter, true, area, pages + 1);
        const long next = view->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, 1, &painter,
                                              area, position, to);
        ++pages;
        // A position that does not advance also ends the loop, which would otherwise print pages
        // forever. An empty range still gives one page.
        if (next >= to || next <= position)
            break;
        position = next;
        if (!newPage()) {
            painter.end();
            return -1;
        }
    }
    painter.end();
    return pages;
}
