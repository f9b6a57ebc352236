#pragma once

#include <QByteArray>

class QPrinter;
class QWidget;

// The few questions and boxes of the line view, behind one interface so that tests can
// answer them. The standard implementation (LineViewStandardPrompts) uses Qt dialogs.
class LineViewPrompts
{
public:
    virtual ~LineViewPrompts() = default;

    // The find dialog: edits the search text and the match-case flag; false when closed
    // without a search.
    virtual bool askFindText(QWidget *parent, QByteArray &text, bool &matchCase) = 0;

    // The find dialog in its replace mode: a read-only view finds the text, it replaces
    // nothing. By default the find dialog itself.
    virtual bool askReplaceText(QWidget *parent, QByteArray &text, bool &matchCase)
    {
        return askFindText(parent, text, matchCase);
    }

    // The go-to-line question: line (from 1) starts on the caret's line and must lie in 1 to
    // lineCount; false when cancelled.
    virtual bool askLineNumber(QWidget *parent, int lineCount, int &line)
    {
        (void)parent, (void)lineCount, (void)line;
        return false;
    }

    // A search found nothing in the whole text.
    virtual void showNotFound(QWidget *parent, const QByteArray &text) = 0;

    // Prepares the printer: with the dialog the user chooses, otherwise the default printer
    // is used as it stands. False cancels the print.
    virtual bool setUpPrinter(QWidget *parent, QPrinter &printer, bool showDialog) = 0;

    // The page set-up: paper, orientation and margins of printer for the prints that follow.
    // False when cancelled; by default nothing is asked.
    virtual bool setUpPage(QWidget *parent, QPrinter &printer)
    {
        (void)parent, (void)printer;
        return false;
    }
};
