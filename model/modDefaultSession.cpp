/*
 * Supplies the settings a session starts from, read from a file or, failing that, filled in from a
 * built-in template. LoadDefaultSession tries the file first; if that fails it moves the refused
 * file aside, fills a fresh object, saves it at the same path and only then hands it to the
 * caller. With no file yet, nothing is moved and the template becomes the file.
 */
#include "model/modDefaultSession.h"

#include "model/ConnectionMethods.h"
#include "model/SessionLocations.h"
#include "model/modSessionFile.h"

#include "foundation/clsLogger.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

void SetSessionDefaults(clsSession &s)
{
    s.sHost = QStringLiteral("192.168.1.1");
    // 23 is the standard Telnet port, so it goes with the method set next; change the two
    // together.
    s.lPort = 23;
    s.ConnectionMethod = cmTelnet;
    s.bAutoLogon = false;
    s.bAutoLogonWaitForPrompt = false;
    s.sAutoLogonPrompt = QString();
    s.sUsername = QString();
    s.sPassword = QString();
    s.ComPort = 1;
    s.ComBaud = 38400;
    s.ComParity = 0;
    s.ComDataBits = 8;
    s.ComStopBits = 1;
    s.ComDTR = true;
    s.ComRTS = false;
    s.bUseGlobalStartCmd = true;
    s.bUseLocalStartCmd = false;
    s.sLocalStartCommands = QString();
    s.bLineHighlight = false;
    s.bLineNumbering = true;
    s.nLineNumberFormat = 1;
    s.sLineNumberStart = QStringLiteral("1");
    s.lBackgroundColor = 16777215;
    s.lForegroundColor = 0;
    s.sFontName = QStringLiteral("Fixedsys");
    s.bFontBold = false;
    s.nFontSize = 9;
    s.bFontItalic = false;
    s.bLogEnabled = false;
    s.sCommandDelimiter = QStringLiteral("|");
    s.bMultiCommandEnabled = true;
    s.bAdvancedSendCommandsEnabled = true;
    s.bInternalCommandsEnabled = true;
    s.bBufferSendCommands = true;
    s.bBufferSendCommandsKeepHistory = true;
    s.nBufferSendCommandHistoryCount = 10;
    s.bAutoCompleteEnabled = false;
    s.bAutoCompleteCaseSensitive = false;
    s.bVariableReplacementEnabled = true;
    s.bRebootEnabled = true;
    s.sRebootSequence = QStringLiteral("REBOOT");
    s.bRebootDelay = true;
    s.nRebootReconnectTimer1 = 3;
    s.nRebootReconnectTimer2 = 20;
    s.bAlwaysStartThisSessionMaximized = false;
    s.bDisplayWhiteSpace = false;
    s.bSmoothScrolling = true;
    s.bVScrollVisible = true;
    s.bHScrollVisible = true;
    s.bColorSyntax = true;
    s.bEnableColumnSel = true;
    s.bEnableDragDrop = true;
    s.bUndoLimited = true;
    s.nUndoLimit = 10;
    s.bAutoConnect = true;
    s.bAttachToolbartoTop = false;
    s.TerminalEmulation = 0;
    s.TerminalType = QStringLiteral("none");
    s.TerminalRows = 25;
    s.TerminalColumns = 80;
    s.TerminalAutoRows = true;
    s.TerminalAutoCols = true;
    s.LOGAutoDate = false;
    s.LOGAutoSize = false;
    s.LOGMaxFileSize = 10240;
    s.LOGHeader = true;
    s.LOGFooter = true;
    s.LOGTimeStampLines = false;
    s.LOGTimeStampFormat = QStringLiteral("hh:mm:ss.fff");
    s.LOGEndOfLineTerminator = 0;
    s.LOGEndOfLineTerminatorChar = QString();
    s.LOGFileAutoDate = false;
    s.LOGFileAutoNumber = true;
    s.LOGAutoClear = true;
    s.LOGAutoStart = false;
    s.bAutoLineWrap = false;
    s.lAutoLineWrapLength = 80;
    s.TerminatingCharEnabled = true;
    // The quote marks are part of the value: the member holds seven characters, not a carriage
    // return and a line feed.
    s.TerminatingCharacter = QStringLiteral("\"13,10\"");
    s.bPostProcessing = false;
    s.sPostProcessingLanguage = QStringLiteral("VBScript");
    s.sPostProcessingScript = QString();
    s.sPostProcessingFunction = QString();
    s.bKeepAlive = false;
    s.nKeepAliveTimeout = 30;
    s.nGroupBytes = 1;
    s.bFixReversedCRLF = false;
    s.TerminalBackLog = 100;
    s.TerminalTimeout = 0;
}

namespace {

// Moves a refused default session out of the way so that the template does not destroy it.
void keepRefusedFile(const QString &path)
{
    // A missing file, as on a first run, is no refusal: nothing is renamed or logged.
    if (!QFileInfo(path).isFile())
        return;
    const QString kept = path + QStringLiteral(".bad");
    // An existing target is replaced, so a second refusal overwrites the earlier .bad file and
    // only the latest is kept.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0)
        objLogger.warn(QStringLiteral("default session %1 could not be read; kept as %2").arg(path, kept));
    else
        objLogger.warn(QStringLiteral("default session %1 could not be read and could not be kept as %2: %3")
                           .arg(path, kept, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

void LoadDefaultSession(SessionRef &session)
{
    const QString path = SessionLocations::DefaultSessionFile();
    if (session && ReadSessionFile(*session, path))
        return;
    keepRefusedFile(path);
    // A failed read may have changed some members already, so the template goes into a new object
    // rather than over the half-read one.
    SessionRef fresh = SessionRef::create();
    SetSessionDefaults(*fresh);
    // WriteSessionFile takes its target from this member, so it must be set before the call.
    fresh->sSessionFile = path;
    WriteSessionFile(*fresh);
    // Runs even if the write failed, so the caller still gets the template in memory. Only this
    // reference moves; other holders of the old object keep it.
    session = fresh;
}
