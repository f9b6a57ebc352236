/*
 * Paints the line-number margin beside the editor and works out its width. The text, the scroll
 * position and the numbering stay with the control and its editor, which are asked afresh on each
 * paint, so nothing here has to be kept in step with the text.
 */
#include "platform/lineview/LineNumberArea.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/lineview/LineViewEditor.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

QColor toQColor(qint32 value)
{
    // The lowest byte is red: 0xFF0000 comes out as pure blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

LineNumberArea::LineNumberArea(LineViewControl *control, QWidget *parent)
    : QWidget(parent)
    , m_control(control)
{
}

int LineNumberArea::widthFor(int digits) const
{
    // The widest character counts for each digit, so a proportional font fits too: 3 digits of 7
    // pixels give 29.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (QChar c : QStringLiteral("-0123456789abcdef"))
        widest = std::max(widest, metrics.horizontalAdvance(c));
    return digits * widest + 8;
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), toQColor(m_control->resolvedColor(LineViewControl::LineNumberBackColor)));
    painter.setPen(toQColor(m_control->resolvedColor(LineViewControl::LineNumberColor)));
    painter.setFont(font());
    LineViewEditor *editor = m_control->m_editor;
    const int lineHeight = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    // A height of zero would keep the loop's height test true for every row of the text.
    if (lineHeight <= 0)
        return;
    const long first = editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const int rows = m_control->rowCount();
    for (int shown = 0; shown * lineHeight < height(); ++shown) {
        const int row = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                                               static_cast<unsigned long>(first + shown)));
        if (row >= rows)
            break;
        // A line's number stands by its first row only.
        const QRect box(0, shown * lineHeight, width() - 4, lineHeight);
        if (box.intersects(event->rect()) && !m_control->continuedRow(row))
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                             m_control->lineNumberText(m_control->lineOfRow(row)));
    }
}
