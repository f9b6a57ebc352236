#pragma once

#include <QString>
#include <QtGlobal>

// What the tool windows use of the open documents: the registry's figures and the main
// window's services that hand text to terminal sessions. The tool windows are given one
// object of this kind when they are made; tests give them a recording one.
//
// The send services answer False and show the main window's status message when no session
// can take the text ("A Terminal Session is Not Active !!", "No Terminal Sessions
// Available !!"); they never raise.
class ToolSessionLinks
{
public:
    virtual ~ToolSessionLinks() = default;

    // DocumentRegistry: the active terminal session (-1 while another document is active,
    // 0 when none), the number of open documents and the current document.
    virtual qint32 activeTerminalSession() const;
    virtual qint32 documentCount() const;
    virtual qint32 currentDocID() const;

    // The text to the active terminal session's SendData; its answer.
    virtual bool ActiveSessionSendData(const QString &strDATA);
    // The text to every open document's SendData (without broadcasting it again); True when
    // every one took it.
    virtual bool AllSessionSendData(const QString &strDATA);
    // The text into the active session's command box, after what it holds (bAppend) or in
    // its place; nothing is sent.
    virtual bool ActiveSessionPostData(const QString &strDATA, bool bAppend);
};

// The links to the program's own documents.
ToolSessionLinks &programSessionLinks();
