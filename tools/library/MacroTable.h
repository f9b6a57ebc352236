#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// One macro: its name, the command it sends and whether it is enabled.
struct MacroEntry {
    QString name;
    QString command;
    bool enabled = false;
};

// The program's macros: slots 1 to 50 in use, slot 0 always empty. Every access is
// checked: an index outside 0 to 50 raises automation error 9 (subscript out of range).
class MacroTableArray
{
public:
    static constexpr qint32 LastSlot = 50;

    MacroEntry &operator()(qint32 index);
    const MacroEntry &operator()(qint32 index) const;
    // Every slot empty.
    void clear();

private:
    std::array<MacroEntry, LastSlot + 1> m_slots;
};

extern MacroTableArray MacroTable;
