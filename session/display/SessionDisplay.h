#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "session/display/EscapeStripper.h"

class QHostAddress;
struct LinkOrigin;

#include <QByteArray>
#include <QString>

#include <optional>

class CommandTool;

// The display part of a session window: everything received or posted ends in the line
// view through here. Received text comes from the receive path converted for display
// (ConvertForDisplay) and goes through DisplayReceivedText once per text or wrapped piece
// (labels, escape stripping, stamps, the line view, the processed log); the program's own
// text goes through PostData. Both stamp, drop carriage returns and append in one operation
// (RTAddText), then follow the newest text when new-line tracking is on. The part also sets
// the window's display conversion mode, its data-format menu and its converter.
//
// Texts are bytes; the line view shows each byte as the character of the same code. Every
// step carries on past its own failure with the text it has at that point.
class SessionDisplay
{
public:
    SessionDisplay(SessionCore &core, LogPort &log, StatusPort &status);

    // The text's display conversion in the window's mode; unchanged in ascii mode, when the
    // text is empty and when the conversion fails.
    void ConvertForDisplay(QByteArray &sData);
    // The display step of one received (and converted) text; afterwards sData holds what
    // was appended. origin: where the text came from (the pass-through port's label, a
    // socket's sender tag). The receive path calls it only while incoming data flows.
    void DisplayReceivedText(QByteArray &sData, const LinkOrigin &origin);
    // Stamps the text as the session asks, drops its carriage returns and appends it to
    // the line view; afterwards sData holds what was appended.
    void RTAddText(QByteArray &sData);
    // The stamp time: hh:mm:ss.fff of the window's clock.
    QString TimeToMillisecond() const;
    // The clock's millisecond field as a fraction of a second, rounded to decimalPlaces
    // (a half to even). Negative places raise "Invalid procedure call".
    double GetMillisecond(qint16 decimalPlaces) const;
    // Shows the program's own text, converted, in both views; sData itself is not changed.
    void PostData(const QByteArray &sData);
    void CLEAR_DATA();
    void ResumeNewLineTracking();
    // Removes the escape sequences of one text (see EscapeStripper::strip).
    static void RemoveTerminalEmulationSpecialCharacters(QByteArray &DATA);
    static std::optional<qint32> ScanForTerminalEmulationCodeEndCharacter(qint32 start, const QByteArray &DATA);

    // The display conversion mode: 0 to 9 a mode, 10 the current one again, 11 no data
    // format; any other value is taken as 0. Answers the mode now in force.
    qint32 DC_SET_CONVERSION(qint32 cmMethod);
    void DC_SET_GROUP_BYTES(qint16 groupbytes);
    // The bar's combo event: the group size chosen in "groupbytes".
    void abSession_ComboChange(CommandTool *tool);

private:
    void addSenderTag(QByteArray &sData, const QHostAddress &address, quint16 port);
    void stripEscapes(QByteArray &sData);
    void markOutputStart();
    void followNewestText();
    void setUpConverter();

    SessionCore &m_core;
    LogPort &m_log;
    StatusPort &m_status;
    EscapeStripper m_stripper;   // holds a sequence cut off at the end of a received text
};
