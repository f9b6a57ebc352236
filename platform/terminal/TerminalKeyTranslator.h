#pragma once

#include <QByteArray>
#include <Qt>
#include <functional>
#include <vterm_keycodes.h>

class TerminalKeyTable;

// Turns a terminal key code (a base code for the key plus 4096 for Ctrl, 8192 for Alt and
// 16384 for Shift) into the bytes a terminal type's keys send: those its key table lists,
// the others asked of the screen model through vtermKey (which follows the host's cursor
// and keypad modes).
class TerminalKeyTranslator
{
public:
    enum BaseCode {
        Tab = 1, End, Home, Left, Up, Right, Down, PageUp, PageDown, Insert, Delete,
        LeftWindows, RightWindows, Applications, F1, F12 = F1 + 11,
    };
    static constexpr int Ctrl = 4096;
    static constexpr int Alt = 8192;
    static constexpr int Shift = 16384;

    using VTermKeyFunction = std::function<QByteArray(VTermKey, VTermModifier)>;

    static QByteArray translate(int code, const TerminalKeyTable &table, const VTermKeyFunction &vtermKey);

    // The terminal key code for a Qt key with its modifiers, or 0 when the key has none.
    static int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
};
