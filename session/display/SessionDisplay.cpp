/*
 * Carries received and posted bytes into the line view, and into the log when the session asks for
 * it. Each step edits one buffer in place, so the order of the steps decides what the view and the
 * log contain. Received text arrives already converted and may be labelled, tagged and stripped;
 * posted text is converted here and also fed to the terminal view. Both paths note where their
 * output starts before they append. DC_SET_CONVERSION prepares the converter that
 * ConvertForDisplay uses, and both work on the window state held by the core.
 */
#include "session/display/SessionDisplay.h"

#include "documents/modMenu.h"
#include "dvConverter2/Convert.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "session/core/LinkOrigin.h"
#include "model/ConnectionMethods.h"
#include "session/core/SessionSteps.h"
#include "tools/converter/CustomDataFormatTable.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// A held escape sequence longer than this is given up and shown as text, so that a lost
// terminator cannot hide the rest of a session.
constexpr qsizetype kMaxHeldSequence = 4096;

// The converter's method and delimiter of each display conversion mode 0 to 9.
struct ModeConversion {
    int method;
    const char *delimiter;
};
// Indexed by the display mode, so the order of the rows matters: mode 3 takes the cmAscii2Hex row
// with a comma. Method 0 in the first row makes ConvertForDisplay return the text untouched.
constexpr ModeConversion kModeConversions[10] = {
    {0, ""},                                  // ascii: no conversion
    {dvConverter2::cmAscii2AsciiCC, ""},
    {dvConverter2::cmAscii2Dec, ","},
    {dvConverter2::cmAscii2Hex, ","},
    {dvConverter2::cmAscii2HexCC, ","},
    {dvConverter2::cmAscii2AsciiHexMix, ","},
    {dvConverter2::cmAscii2Bin, ","},
    {dvConverter2::cmAscii2Oct, ","},
    {dvConverter2::cmAscii2ByteAnalysis, ""},
    {dvConverter2::cmAscii2Custom, ","},
};

// An IPv4 peer in dotted form even where the socket reports it IPv4-mapped.
QString shownAddress(const QHostAddress &address)
{
    // The flag is needed because the value alone cannot tell failure from the IPv4 address whose
    // value is 0.
    bool v4 = false;
    const quint32 value = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(value).toString() : address.toString();
}

// Replaces every d in text by d followed by stamp, in one pass.
QByteArray stampAfterEach(const QByteArray &text, const QByteArray &d, const QByteArray &stamp)
{
    QByteArray out;
    // Room for eight stamps is only a first guess; with more delimiters the array grows by itself.
    out.reserve(text.size() + stamp.size() * 8);
    qsizetype from = 0;
    // The search goes on in the source text behind the delimiter, so an inserted stamp is never
    // searched itself. "a\nb" with d "\n" and stamp "[t] " becomes "a\n[t] b".
    for (qsizetype at = text.indexOf(d); at >= 0; at = text.indexOf(d, from)) {
        out.append(text.constData() + from, at + d.size() - from);
        out += stamp;
        from = at + d.size();
    }
    out.append(text.constData() + from, text.size() - from);
    return out;
}

} // namespace

SessionDisplay::SessionDisplay(SessionCore &core, LogPort &log, StatusPort &status)
    : m_core(core)
    , m_log(log)
    , m_status(status)
{
}

void SessionDisplay::ConvertForDisplay(QByteArray &sData)
{
    const SessionWindowState &st = m_core.state();
    // Without a method (a window that never left ascii before state 11) there is nothing
    // to convert with: the text stays as it is rather than vanish.
    if (sData.isEmpty() || st.cmDataConversion == 0 || st.cmDataConversion2 == 0 || !st.objConv)
        return;
    // sData is assigned only after convert has returned, so a conversion that throws leaves the
    // original text in place.
    sessionStep(m_core, [&] { sData = st.objConv->convert(sData, st.cmDataConversion2); });
}

void SessionDisplay::DisplayReceivedText(QByteArray &sData, const LinkOrigin &origin)
{
    const bool passedData = origin.source == LinkOrigin::PassThrough;
    const SessionWindowState &st = m_core.state();
    const clsSession *s = m_core.session().get();
    // With the label "OUT" the text "abc" becomes "OUT : abc\r\n", so each labelled text closes
    // its own line.
    sessionStep(m_core, [&] {
        if (s && s->bEnablePassIdentify && st.bPassMode) {
            const QString &label = passedData ? s->sPassOutput : s->sPassInput;
            sData = label.toLatin1() + " : " + sData + "\r\n";
        }
    });
    // The tag goes in front of any label added above. A session has one connection method, so at
    // most one of these two steps adds a tag.
    sessionStep(m_core, [&] {
        if (s && s->ConnectionMethod == cmRawUdp && s->UDPIncludeSender && origin.hasSender)
            addSenderTag(sData, origin.senderAddress, origin.senderPort);
    });
    sessionStep(m_core, [&] {
        if (s && s->ConnectionMethod == cmRawTcpServer && s->TCPIncludeSender && origin.hasSender)
            addSenderTag(sData, origin.senderAddress, origin.senderPort);
    });
    // Must come before the append: it records the present end of the view, which is where the new
    // text will start.
    sessionStep(m_core, [&] { markOutputStart(); });
    // Stripping comes before both the append and the log, so a removed sequence is missing from
    // both.
    sessionStep(m_core, [&] { stripEscapes(sData); });
    sessionStep(m_core, [&] { RTAddText(sData); });
    sessionStep(m_core, [&] {
        // RTAddText has changed sData by now, so this log receives the stamps and no carriage
        // returns. A session with LOGRaw set gets nothing from this step.
        if (s && s->bLogEnabled && !s->LOGRaw)
            m_log.AppendToLog(sData, false);
    });
    sessionStep(m_core, [&] {
        if (st.bNewLineTracking)
            followNewestText();
    });
}

void SessionDisplay::addSenderTag(QByteArray &sData, const QHostAddress &sender, quint16 port)
{
    const QString address = shownAddress(sender);
    const qsizetype n = sData.size();
    const char last = n ? sData.back() : '\0';
    // True when a line end has to be added, and worked out before the tag changes the text. Two or
    // more bytes must end in CR LF, so "ab\n" still gets one; a single CR or LF counts as a line
    // end; an empty text gets one.
    const bool lineEnd = n > 1 ? !sData.endsWith("\r\n") : (last != '\r' && last != '\n');
    sData = '[' + address.toLatin1() + ':' + QByteArray::number(port) + "] " + sData;
    if (lineEnd)
        sData += "\r\n";
}

void SessionDisplay::stripEscapes(QByteArray &sData)
{
    const clsSession *s = m_core.session().get();
    const bool strip = s && !s->TerminalRevealANSIEscapeCodes && s->TerminalEmulation >= 1;
    if (strip) {
        sData = m_stripper.feed(sData);
        // The bytes given up go behind the text already stripped, the order in which they arrived.
        // A sequence of exactly 4096 bytes is still held.
        if (m_stripper.heldSize() > kMaxHeldSequence)
            sData += m_stripper.takeHeld();
    } else if (m_stripper.heldSize()) {
        // Stripping may have been switched off while part of a sequence was held; those bytes
        // arrived earlier, so they go in front.
        sData.prepend(m_stripper.takeHeld());
    }
}

void SessionDisplay::markOutputStart()
{
    const LineViewControl &rt = *m_core.widgets().RT;
    SessionWindowState &st = m_core.stateForWrite();
    // Lines count from 0, and the length of the last line is the column where the next appended
    // byte will stand. The other two values are read at the same moment, so all four describe one
    // state of the view.
    st.nOutputStartLine = rt.lineCount() - 1;
    st.nOutputStartColumn = rt.lineLength(st.nOutputStartLine);
    st.nOutputLinesDropped = rt.linesDropped();
    st.nOutputLineCut = rt.firstLineCut();
}

void SessionDisplay::followNewestText()
{
    LineViewControl &rt = *m_core.widgets().RT;
    const int last = rt.lineCount() - 1;
    rt.setCaret(last, rt.lineLength(last));
}

void SessionDisplay::RTAddText(QByteArray &sData)
{
    LineViewControl &rt = *m_core.widgets().RT;
    const clsSession *s = m_core.session().get();
    sessionStep(m_core, [&] {
        if (!s || !s->TimestampEnabled)
            return;
        const QByteArray stamp = '[' + TimeToMillisecond().toLatin1() + "] ";
        const qint32 delimiter = s->TimestampLineDelimiter;
        // This setting puts one stamp in front of each text wherever it starts, and leaves the
        // line-start flag alone.
        if (delimiter == -1) {
            sData = ' ' + stamp + sData;
            return;
        }
        bool &atLineStart = m_core.stateForWrite().bStampAtLineStart;
        // The flag lives in the window state and carries over from the previous text. Without it a
        // text that continues a line gets no stamp in front, as that line already has one.
        if (rt.textLength() == 0 || atLineStart)
            sData = stamp + sData;
        static const QByteArray kDelimiters[] = {"\n", "\r", "\r\n"};
        if (delimiter < 0 || delimiter > 2)
            return;
        const QByteArray &d = kDelimiters[delimiter];
        // A delimiter at the very end is set aside, so that no stamp is left waiting on an empty
        // line; the flag has the next text bring it. From a line start, "a\nb\n" becomes "[t]
        // a\n[t] b\n".
        atLineStart = sData.endsWith(d);
        if (atLineStart)
            sData.chop(d.size());
        sData = stampAfterEach(sData, d, stamp);
        if (atLineStart)
            sData += d;
    });
    // Has to follow the stamping, since two of the delimiters contain a carriage return and could
    // no longer be found afterwards.
    sData.removeIf([](char c) { return c == '\r'; });
    rt.appendText(sData);
}

QString SessionDisplay::TimeToMillisecond() const
{
    return m_core.clock().now().time().toString(QStringLiteral("hh:mm:ss.zzz"));
}

double SessionDisplay::GetMillisecond(qint16 decimalPlaces) const
{
    if (decimalPlaces < 0)
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    const int ms = m_core.clock().millisecond();
    if (decimalPlaces >= 3)
        return ms / 1000.0;
    // Integer rounding to the places asked, an exact half to the even digit.
    const int unit = decimalPlaces == 0 ? 1000 : decimalPlaces == 1 ? 100 : 10;
    // With one place the unit is 100: 250 ms gives q = 2 and r = 50, an exact half with q even, so
    // the result is 0.2, while 350 ms gives q = 3, which is raised to 4 for 0.4. With no places,
    // 500 ms gives 0 and 501 ms gives 1.
    int q = ms / unit;
    const int r = ms % unit;
    if (r * 2 > unit || (r * 2 == unit && q % 2 == 1))
        ++q;
    return q / double(1000 / unit);
}

void SessionDisplay::PostData(const QByteArray &sData)
{
    // Text posted during a pause is dropped, not kept for later, and does not reach the log
    // either.
    if (m_core.state().bPauseIncomingData)
        return;
    QByteArray text = sData;
    sessionStep(m_core, [&] { markOutputStart(); });
    ConvertForDisplay(text);
    // The terminal view is fed before RTAddText, which adds stamps and removes carriage returns
    // from the same buffer.
    sessionStep(m_core, [&] { m_core.widgets().TelnetDLX->feed(text); });
    sessionStep(m_core, [&] { RTAddText(text); });
    sessionStep(m_core, [&] {
        // Unlike received text, posted text is logged here whether or not LOGRaw is set.
        if (m_core.session() && m_core.session()->bLogEnabled)
            m_log.AppendToLog(text, false);
    });
    sessionStep(m_core, [&] {
        if (m_core.state().bNewLineTracking)
            followNewestText();
    });
}

void SessionDisplay::CLEAR_DATA()
{
    // Tells code that remembered line numbers that they no longer hold; ApproveSelectedLines
    // compares this count before and after its input box.
    ++m_core.stateForWrite().nViewClears;
    SessionWidgets &ws = m_core.widgets();
    sessionStep(m_core, [&] { ws.RT->setText(QByteArray()); });
    sessionStep(m_core, [&] {
        // Backlog rows have negative numbers, from -backLogLines() up to -1. With no backlog the
        // loop starts at 0 and does nothing.
        for (int row = -ws.TelnetDLX->backLogLines(); row <= -1; ++row)
            ws.TelnetDLX->blankRow(row);
    });
    sessionStep(m_core, [&] { ws.TelnetDLX->clear(); });
    // Clearing also switches tracking back on, even if it was off before.
    sessionStep(m_core, [&] { ResumeNewLineTracking(); });
}

void SessionDisplay::ResumeNewLineTracking()
{
    m_core.stateForWrite().bNewLineTracking = true;
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
    sessionStep(m_core, [&] { followNewestText(); });
}

void SessionDisplay::RemoveTerminalEmulationSpecialCharacters(QByteArray &DATA)
{
    DATA = EscapeStripper::strip(DATA);
}

std::optional<qint32> SessionDisplay::ScanForTerminalEmulationCodeEndCharacter(qint32 start, const QByteArray &DATA)
{
    return EscapeStripper::scanForFinal(start, DATA);
}

qint32 SessionDisplay::DC_SET_CONVERSION(qint32 cmMethod)
{
    SessionWindowState &st = m_core.stateForWrite();
    CommandBar &bar = *m_core.widgets().abSession;
    const qint16 groupBytes = m_core.session() ? m_core.session()->nGroupBytes : 1;
    const QString popDataType = QStringLiteral("popDataType");
    const QString groupbytes = QStringLiteral("groupbytes");

    sessionStep(m_core, [&] {
        st.cmDataConversion = UpdateDataFormatMenu(cmMethod, st.cmDataConversion, groupBytes);
    });
    // Read back from the state, not from cmMethod, because a request may be 10, which stands for
    // the mode already in force.
    const qint32 mode = st.cmDataConversion;
    // All ten entries are cleared first so that just the one for the new mode ends up checked.
    for (qint32 m = 0; m <= 9; ++m)
        sessionStep(m_core, [&] { bar.tool(popDataType, DataConversionModeKey(m))->setChecked(false); });
    if (mode >= 0 && mode <= 9) {
        const QString key = DataConversionModeKey(mode);
        sessionStep(m_core, [&] { bar.tool(popDataType, key)->setChecked(true); });
        sessionStep(m_core, [&] {
            const QIcon picture = bar.tool(popDataType, key)->picture(0);
            CommandTool *button = bar.tool(QStringLiteral("tbS"), QStringLiteral("datatype"));
            button->setPicture(0, picture);
            button->setPicture(2, picture);
        });
        // This has to be settled before the converter is set up, which takes its group size from
        // the enabled state of this tool.
        sessionStep(m_core, [&] { bar.tool(popDataType, groupbytes)->setEnabled(DataConversionModeGroups(mode)); });
    }
    if (st.objConv) {
        dvConverter2::Convert &conv = *st.objConv;
        conv.ASCIIPrefix = conv.ASCIISuffix = QByteArray();
        conv.BinaryPrefix = conv.BinarySuffix = QByteArray();
        conv.ByteCounterPrefix = "Byte:";
        conv.ByteCounterSuffix = QByteArray();
        conv.CustomPrefix = conv.CustomSuffix = QByteArray();
        conv.DecimalPrefix = conv.DecimalSuffix = QByteArray();
        conv.HexPrefix = QByteArray();
        conv.HexSuffix = "h";
        conv.OctalPrefix = conv.OctalSuffix = QByteArray();
        // A group size the converter refuses (outside 1 to 4) keeps the one it has.
        sessionStep(m_core, [&] {
            // A mode without groups works with single bytes, but the session keeps its size: with
            // 4 chosen, such a mode uses 1, and the next grouping mode uses 4 again.
            conv.setGroupBytes(bar.tool(popDataType, groupbytes)->enabled() ? groupBytes : 1);
        });
    }
    sessionStep(m_core, [&] {
        // Sizes 1, 2 and 4 stand at entries 0, 1 and 2, the reverse of the mapping in
        // abSession_ComboChange, so the two must change together. Any other size shows entry 0.
        bar.tool(popDataType, groupbytes)->setListIndex(groupBytes == 2 ? 1 : groupBytes == 4 ? 2 : 0);
    });
    if (st.objConv) {
        dvConverter2::Convert &conv = *st.objConv;
        conv.TabSpaces = 2;
        conv.ByteCounter = true;
        conv.ExcludeAsciiLF = false;
        conv.ForceLeadingZeros = true;
        conv.setCustomDataType(CustomDataFormatRecords());
    }
    // For a mode outside 0 to 9 the method and delimiter set last stay as they are.
    if (mode >= 0 && mode <= 9) {
        st.cmDataConversion2 = kModeConversions[mode].method;
        if (st.objConv)
            st.objConv->Delimiter = kModeConversions[mode].delimiter;
    }
    return st.cmDataConversion;
}

void SessionDisplay::DC_SET_GROUP_BYTES(qint16 groupbytes)
{
    // The size is stored first because DC_SET_CONVERSION reads it from the session; the 10 then
    // applies it without changing the mode.
    sessionStep(m_core, [&] {
        if (m_core.session())
            m_core.session()->nGroupBytes = groupbytes;
    });
    sessionStep(m_core, [&] { DC_SET_CONVERSION(10); });
}

void SessionDisplay::abSession_ComboChange(CommandTool *tool)
{
    if (!tool || tool->key() != QLatin1String("groupbytes"))
        return;
    const int entry = tool->listIndex();
    // Entry 1 means two bytes and entry 2 means four; any other index, a negative one included,
    // falls back to one.
    DC_SET_GROUP_BYTES(entry == 1 ? 2 : entry == 2 ? 4 : 1);
}
