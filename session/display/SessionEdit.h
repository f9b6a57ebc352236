#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QByteArray>
#include <QString>


// The edit commands of a session window: find in either view, the clipboard, sending or
// taking over the selection, select all, the command box's text, saving the shown data
// and printing the line view. Each acts on the command box when it has the focus, else on
// the view that is shown. Texts are bytes carried as Latin-1 characters; the clipboard
// holds them as such, so the line view's bytes 0..255 survive a copy and a paste. Every
// step carries on past its own failure and reports nothing.
class SessionEdit
{
public:
    SessionEdit(SessionCore &core, SendPort &send);

    void Find();
    void FindNext(bool initial = false);
    void FindPrevious(bool initial = false);
    void RT_FIND();
    void Copy();
    void Paste(bool toSession = false);
    void SendSelectedText(bool direct2sesison);
    QString GetSelectedText(bool raw = false);
    QString GetCommandInput(bool raw = false);
    void SelectAll();
    void SaveSessionData(const QString &filename);
    void ExecPrintSetup();
    void ExecPrint();
    void ExecPageSetup();

    // The terminal view's selected text as Copy puts it on the clipboard: rows without
    // their padding, CR LF between them, no line end after the last.
    static QString cleanTerminalCopy(const QString &text);
    // Clipboard text as bytes: a character up to U+00FF is its byte, one above it its UTF-8.
    static QByteArray clipboardBytes(const QString &text);

private:
    bool terminalShown() const;
    bool commandHasFocus() const;
    void selectMatch(int column, int row);
    // The line view's own search with the main find text.
    void lineViewSearch(bool forward);
    void appendToCommand(const QString &text);

    SessionCore &m_core;
    SendPort &m_send;
};
