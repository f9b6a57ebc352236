#pragma once

#include "platform/terminal/TerminalEmulation.h"

#include <QString>
#include <span>

// What one terminal type's keys send, as its terminfo description has them: the keys listed
// here send the bytes given whatever the host's modes; every other key sends what the
// screen model sends (xterm's keys, which follow the host's cursor and keypad modes). The
// table used is that of the type the session announces to the host, so that the host reads
// the keys as the terminal it was told of.
class TerminalKeyTable
{
public:
    struct Key
    {
        int code;          // a terminal key code: base code plus Ctrl, Alt and Shift
        const char *bytes;
    };

    constexpr TerminalKeyTable(const char *name, bool consoleModifiers, std::span<const Key> keys)
        : m_name(name), m_consoleModifiers(consoleModifiers), m_keys(keys)
    {
    }

    // The terminfo name of the type.
    const char *name() const { return m_name; }
    // The Linux console's way with modifiers: Ctrl is not sent, Shift only where a key with
    // Shift is listed, and Alt sends ESC before the key.
    bool consoleModifiers() const { return m_consoleModifiers; }
    // The bytes listed for exactly this code, or null.
    const char *find(int code) const;

    // The table for the type a session announces (its name compared ignoring case). "none"
    // or no name announces no type: the emulation's own type's keys apply. A name without a
    // table keeps the keys the emulation sent before types had tables: the console's under
    // the Linux emulation, xterm's under the others.
    static const TerminalKeyTable &forTerminal(const QString &announcedType, TerminalEmulation emulation);

private:
    const char *m_name;
    bool m_consoleModifiers;
    std::span<const Key> m_keys;
};
