#include "platform/lineview/LineNumberArea.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/lineview/LineViewEditor.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

QColor toQColor(qint32 value)
{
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
    if (lineHeight <= 0)
        return;
    const long first = editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const int count = m_control->lineCount();
    for (int row = 0; row * lineHeight < height(); ++row) {
        const long line = editor->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                                static_cast<unsigned long>(first + row));
        if (line >= count)
            break;
        const QRect box(0, row * lineHeight, width() - 4, lineHeight);
        if (box.intersects(event->rect()))
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                             m_control->lineNumberText(static_cast<int>(line)));
    }
}
