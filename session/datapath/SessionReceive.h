#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "session/core/LinkOrigin.h"

#include <QByteArray>
#include <QList>
#include <QPair>


// The receive path of a session window. Received bytes take one road: the link hands them
// to the connection part's preparation (SessionConnection), which hands them to ReceiveData
// here; it follows the last line received (for SecretPrompt), writes the raw log, runs the session's post-processing script, feeds the
// terminal view, triggers the command repeater, forwards the text to the pass-through port,
// watches for the logon prompt and hands the text, converted and wrapped, piece by piece to
// the display step (SessionDisplay::DisplayReceivedText), each piece first through the
// user function when it runs last. The post-processing script sees received text only
// here.
//
// Texts are bytes; scripts see them as strings of the characters of the same codes. Each
// step carries on past its own failure. A ReceiveData that arrives while one runs (a box a
// script opened waits in its own event loop) is queued and runs after it, in order; the
// links hold their arrivals meanwhile and are told when the handling has ended.
class SessionReceive
{
public:
    SessionReceive(SessionCore &core, LinkPort &link, DisplayPort &display, LogPort &log);

    // origin: where the text came from (the pass-through port, a sender).
    void ReceiveData(const QByteArray &sData, const LinkOrigin &origin);
    // A ReceiveData runs (a box it opened may wait for the user).
    bool handlingReceivedData() const { return m_running; }
    // The display step of one received piece, after the user function when it runs last;
    // afterwards sData holds what was appended. Nothing while incoming data is paused.
    void displayPiece(QByteArray &sData, const LinkOrigin &origin);

private:
    // One text through every step; false when the window went away meanwhile.
    bool process(QByteArray text, const LinkOrigin &origin);
    bool runScripts(QByteArray &text);
    void runLastFunction(QByteArray &text);
    void watchLogonPrompt(const QByteArray &text);
    void display(QByteArray text, const LinkOrigin &origin);
    void show(const QByteArray &piece, const LinkOrigin &origin);
    int lastLineLength() const;

    SessionCore &m_core;
    LinkPort &m_link;
    DisplayPort &m_display;
    LogPort &m_log;
    bool m_running = false;
    QList<QPair<QByteArray, LinkOrigin>> m_waiting;
};
