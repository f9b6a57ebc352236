/*
 * Holds constant key lists for four terminal types and chooses one for a session, first by the
 * announced name, then by the emulation. TerminalViewControl::keySequence gets its table from
 * forTerminal for each key, and translate looks codes up in it with find. The tables have static
 * storage, so the references handed out stay valid.
 */
#include "platform/terminal/TerminalKeyTable.h"

#include "platform/terminal/TerminalKeyTranslator.h"

namespace {

using K = TerminalKeyTranslator;
using Key = TerminalKeyTable::Key;

// Function key codes are consecutive: F1 is 15, so F(5) is 19.
constexpr int F(int n) { return K::F1 + n - 1; }

// F5 to F10 are keys of the VT100's keypad in application mode (4, 5, 6, comma, 7, 8).
constexpr Key kVt100Keys[] = {
    {F(5), "\x1bOt"}, {F(6), "\x1bOu"}, {F(7), "\x1bOv"},
    {F(8), "\x1bOl"}, {F(9), "\x1bOw"}, {F(10), "\x1bOx"},
};

// Shift with F1 to F10 gives the console's F11 to F20; back-tab is ESC Tab.
constexpr Key kLinuxKeys[] = {
    {K::Home, "\x1b[1~"}, {K::End, "\x1b[4~"},
    {F(1), "\x1b[[A"}, {F(2), "\x1b[[B"}, {F(3), "\x1b[[C"}, {F(4), "\x1b[[D"}, {F(5), "\x1b[[E"},
    {F(1) + K::Shift, "\x1b[23~"}, {F(2) + K::Shift, "\x1b[24~"}, {F(3) + K::Shift, "\x1b[25~"},
    {F(4) + K::Shift, "\x1b[26~"}, {F(5) + K::Shift, "\x1b[28~"}, {F(6) + K::Shift, "\x1b[29~"},
    {F(7) + K::Shift, "\x1b[31~"}, {F(8) + K::Shift, "\x1b[32~"}, {F(9) + K::Shift, "\x1b[33~"},
    {F(10) + K::Shift, "\x1b[34~"},
    {K::Tab + K::Shift, "\x1b\t"},
};

constexpr Key kAnsiKeys[] = {
    {K::Insert, "\x1b[L"},
};

constexpr TerminalKeyTable kVt100("vt100", false, kVt100Keys);
constexpr TerminalKeyTable kLinux("linux", true, kLinuxKeys);
constexpr TerminalKeyTable kAnsi("ansi", false, kAnsiKeys);
constexpr TerminalKeyTable kXterm("xterm", false, {});

constexpr const TerminalKeyTable *kTables[] = {&kVt100, &kLinux, &kAnsi, &kXterm};

// The type whose keys each emulation has of its own, by emulation code.
constexpr const TerminalKeyTable *kEmulationTypes[] = {&kVt100, &kVt100, &kLinux, &kAnsi};

} // namespace

const char *TerminalKeyTable::find(int code) const
{
    // Modifiers are part of the match: in the vt100 list F5 is found as 19, but Shift+F5, 16403,
    // is not.
    for (const Key &key : m_keys)
        if (key.code == code)
            return key.bytes;
    return nullptr;
}

const TerminalKeyTable &TerminalKeyTable::forTerminal(const QString &announcedType, TerminalEmulation emulation)
{
    const QString type = announcedType.trimmed();
    // A name with a table wins over the emulation: " VT100 " gives kVt100 even under Linux.
    for (const TerminalKeyTable *table : kTables)
        if (type.compare(QLatin1String(table->name()), Qt::CaseInsensitive) == 0)
            return *table;
    const int index = int(emulation);
    // An emulation code past the end of the list falls back to vt100 instead of reading outside
    // the array.
    const bool known = index >= 0 && index < int(std::size(kEmulationTypes));
    if (type.isEmpty() || type.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return known ? *kEmulationTypes[index] : kVt100;
    return emulation == TerminalEmulation::Linux ? kLinux : kXterm;
}
