#pragma once

#include "platform/automation/ObjectRef.h"
#include "platform/lineview/LineViewRange.h"
#include "session/core/ScriptEntryPoints.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class clsTimer;
class SshPrivateKey;
namespace dvConverter2 { class Convert; }
namespace script { class ScriptControl; }

// The state of one session window that its parts share, held by its SessionCore. Every part
// reads any field (state()); a part writes the fields of its own concern, through
// stateForWrite(), so that a search for that name finds every write.
// Booleans start false unless said otherwise.
struct SessionWindowState {
    // Public members of the window. DocumentID, tType, sessionFile, SessionName, objSession,
    // HasFocus, IsFile and DataFile are fields of the document protocol the window carries
    // (IDocumentWindow, ISessionDocument): parts read the number, the sub-window and the
    // names on SessionCore::document(), the session on SessionCore::session().
    std::int32_t cnConnectionState = 0;  // 0 not connected, 1 connected, 4 no connection applies
    std::int32_t cmDataConversion = 0;
    std::int32_t cmDataConversion2 = 0;
    bool bHighlight = false;
    LineViewRange cmRange;
    QString TerminatingCharacter;        // one character per byte (as scripts read it)
    QString TempUsername;
    QString TempPassword;

    // Objects of the window; empty until the part that owns each creates it.
    automation::ObjectRef ScriptHostInterface;          // the scripts' "Host"
    std::unique_ptr<script::ScriptControl> PostProcessingScriptHost;
    std::unique_ptr<clsTimer> TransmissionTimer;
    std::unique_ptr<clsTimer> tmrSendQueue;
    std::unique_ptr<dvConverter2::Convert> objConv;
    // The datagram and listening sockets and the listener's one client are the connection
    // part's links' (SessionConnection::udpSocket(), tcpListener(), TCPServerSocketState()).
    std::unique_ptr<SshPrivateKey> objPrivateKey;
    automation::ObjectRef objSendQueue;

    // Life of the window.
    bool bClosing = false;
    bool bTornDown = false;

    // Focus.
    bool bFocusRestorePending = false;
    QString sLastFocusControl;           // "command", "telnetdlx" or "rt"
    bool bSkipAutoComplete = false;
    bool bKeyboardHooked = false;

    // Display and mode switches.
    bool bNewLineTracking = false;       // set when the window loads
    bool bPauseIncomingData = false;
    bool bBroadcast = false;
    bool bPassMode = false;
    std::int16_t nLastTipIcon = -1;      // the status icon whose tip was shown last; -1 none

    // Connection and automation.
    bool bAutoLogonDone = false;
    bool bRebootCycle = false;
    std::int16_t nDisconnectTick = 0;
    std::int16_t nReconnectTick = 0;
    bool bDropFirstChar = false;
    bool bLoginPromptConnect = false;    // the SSH login prompt's own connect is under way
    bool bModemConnected = false;
    // The link is up to a shell on a pseudo-terminal (an SSH shell granted one, an rlogin
    // session), whose line discipline takes each CR and each LF it is sent for an Enter of
    // its own.
    bool bPseudoTerminalLink = false;
    QByteArray sPolledReceiveBuffer;

    // Receive path: the last line received so far (the bytes after the last line break,
    // its end only), for the send path to tell whether the peer waits for a secret.
    QByteArray sReceivedLineTail;

    // Send path.
    QString sLastCommand;
    bool bLastCommandRaw = false;
    bool bFileTransferActive = false;

    // What the loaded post-processing script defines.
    bool bHasHostConnected = false;
    bool bHasHostDisconnected = false;
    bool bHasHostAttemptAutoReconnect = false;
    bool bHasHostConnectionError = false;
    bool bHasHostSend = false;
    bool bHasHostReceive = false;
    bool bHasPPFunction = false;
    bool bHasHostTimer = false;
    bool bPPFunctionReturnsValue = false;
    bool bPPRunLast = false;
    // Its error box, and the entry points that failed or are off.
    ScriptEntryPointHealth scriptHealth;

    // Where the current output block began in the line view.
    std::int32_t nOutputStartLine = 0;
    std::int32_t nOutputStartColumn = 0;
    // The view's count of lines that left its top, and the bytes its first line had lost,
    // when that place was taken: old text that leaves while the block is appended moves it.
    qint64 nOutputLinesDropped = 0;
    qint64 nOutputLineCut = 0;
    // The last stamped text ended a line: the next one starts with a stamp.
    bool bStampAtLineStart = false;
    // How often the views were cleared: work that waited for the user sees a clearing.
    std::uint64_t nViewClears = 0;

    // Find.
    QString sFindText;
    std::int32_t nTermFindColumn = 0;    // where the terminal search goes on
    std::int32_t nTermFindEndColumn = 0;
    std::int32_t nTermFindRow = 0;
    std::int32_t nTermFindEndRow = 0;
    bool bFindMatchCase = false;

    // Session log.
    QDateTime dtLogStart;
    QString sCurrentLogFile;
    std::int32_t nLogDataSize = 0;
    automation::ObjectRef objLogFileSystem;
    automation::ObjectRef objLogStream;
    bool bLogAtLineStart = false;
    std::int16_t nLogStampDecimals = 0;
    QString sLogStampFormat;
    QString sLogStampLead;
    QString sLogStampTrail;

    // How a line the window sends as text ends on the wire: the command terminator after a
    // command (or alone for an empty one), after the auto-logon password and after each line
    // of a text file; a line another window broadcasts ends here with this window's. It is
    // TerminatingCharacter, but for one case: while the link is a pseudo-terminal (SSH with
    // a terminal, RLOGIN) a CR LF terminator goes as one CR, the one Enter a Telnet server
    // makes of CR LF. Any other terminator goes as it is set; raw sends never come here.
    QString sentLineEnd() const;

    SessionWindowState();
    ~SessionWindowState();
    SessionWindowState(const SessionWindowState &) = delete;
    SessionWindowState &operator=(const SessionWindowState &) = delete;
};
