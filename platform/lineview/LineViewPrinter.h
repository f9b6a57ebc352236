#pragma once

#include <Qsci/qsciprinter.h>

#include <QString>

class QsciScintillaBase;

// Prints a stretch of a line view with a header (date and time, page number) and a thin
// border around the text of every page.
class LineViewPrinter : public QsciPrinter
{
public:
    LineViewPrinter();

    // Prints the bytes from `from` up to `to` of the view; returns the number of pages
    // printed, or -1 when printing could not start.
    int printPositions(QsciScintillaBase *view, long from, long to);

    void formatPage(QPainter &painter, bool drawing, QRect &area, int pageNumber) override;

private:
    QString m_stamp;
};
