/*
 * Lets a line view put its questions to the user through the LineViewPrompts interface, with
 * instance() handing out an object by reference, so the caller gets nothing to delete; answers
 * come back through the reference parameters.
 */
#pragma once

#include "platform/lineview/LineViewPrompts.h"

// The line view's questions as Qt dialogs.
class LineViewStandardPrompts : public LineViewPrompts
{
public:
    bool askFindText(QWidget *parent, QByteArray &text, bool &matchCase) override;
    bool askReplaceText(QWidget *parent, QByteArray &text, bool &matchCase) override;
    bool askLineNumber(QWidget *parent, int lineCount, int &line) override;
    void showNotFound(QWidget *parent, const QByteArray &text) override;
    bool setUpPrinter(QWidget *parent, QPrinter &printer, bool showDialog) override;
    bool setUpPage(QWidget *parent, QPrinter &printer) override;

    static LineViewStandardPrompts &instance();
};
