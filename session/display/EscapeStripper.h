#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Removes terminal escape sequences from received bytes, in one pass over each text:
//   CSI      ESC "[", bytes 0x20-0x3F, a final byte 0x40-0x7E: removed whole. A C0 control
//            inside it stays as text; an ESC drops the unfinished part and starts anew; any
//            other byte ends it unfinished: the sequence goes, the byte stays.
//   strings  ESC "]", "P", "X", "^" or "_" up to BEL or ESC "\": removed.
//   escape   ESC, bytes 0x20-0x2F, one byte 0x30-0x7E: removed whole (the intermediates
//            behave as inside a CSI). ESC "O" and a keypad letter: removed whole. ESC and
//            any other byte 0x30-0x7E: both removed.
//   lone ESC before a C0 control or a byte 0x7F-0xFF: the ESC alone goes; of ESC ESC the
//            first goes and the second starts a sequence.
//
// The stripper keeps a sequence that is still unfinished at the end of a text (its bytes
// as received) and takes it up with the next text, so a sequence split between two reads
// is removed as if it had come whole.
class EscapeStripper
{
public:
    // The bytes of text without its finished sequences; an unfinished one at its end is held.
    QByteArray feed(const QByteArray &text);
    // Bytes of the unfinished sequence held so far.
    qsizetype heldSize() const { return m_held.size(); }
    // Gives up the held sequence: its bytes as received, and the stripper starts afresh.
    QByteArray takeHeld();

    // One text on its own: an unfinished sequence at its end stays as it is.
    static QByteArray strip(const QByteArray &text);
    // The 1-based position of the first final byte (0x40-0x7E) at or after start; none
    // when there is no such byte.
    static std::optional<qint32> scanForFinal(qint32 start, const QByteArray &data);

private:
    enum State { Ground, Escape, Intermediate, Csi, String, StringEscape, Keypad };

    void step(char c, QByteArray &out);
    void finish(QByteArray &out);
    void abandon(QByteArray &out);
    void begin();

    State m_state = Ground;
    QByteArray m_held;   // the unfinished sequence as received, from its ESC
    QByteArray m_kept;   // C0 controls inside it, shown when it ends
};
