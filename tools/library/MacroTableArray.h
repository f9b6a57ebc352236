#pragma once

#include <QString>

#include <array>

// One macro: the name the macro menu shows, the command it sends, and whether the menu
// offers it.
struct MacroEntry {
    QString name;
    QString command;
    bool enabled = false;
    bool operator==(const MacroEntry &) const = default;
};

// The program's macros: slots 0 to 50, slot 0 unused, a slot's index the macro's number.
// Every access checks its index: one outside 0 to 50 raises automation error 9
// (subscript out of range), which is how the macro file's reader stops at 50 macros. The
// macros stand packed from slot 1; every slot after the list is empty.
class MacroTableArray
{
public:
    static constexpr int kSlots = 50;

    MacroEntry &operator[](int index);
    const MacroEntry &operator[](int index) const;

    // Every slot empty (names and commands empty, enabled False).
    void clear() { m_slots = {}; }

private:
    std::array<MacroEntry, kSlots + 1> m_slots{};
};

extern MacroTableArray MacroTable;
