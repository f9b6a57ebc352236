/*
 * Turns a Qt key press into the bytes for the host in two steps. keyCode packs the key and its
 * modifiers into one integer, and translate unpacks it, looks it up in the terminal type's table
 * and falls back to the vtermKey callback. Both keep no state; a code of 0 tells keyPressEvent to
 * send the event's text instead.
 */
#include "platform/terminal/TerminalKeyTranslator.h"

#include "platform/terminal/TerminalKeyTable.h"

QByteArray TerminalKeyTranslator::translate(int code, const TerminalKeyTable &table,
                                            const VTermKeyFunction &vtermKey)
{
    // Base codes stay below 4096, the lowest modifier bit, so the mask recovers the key: Shift+F1
    // is 16399 and gives 15.
    const int base = code & 0xfff;
    int mod = VTERM_MOD_NONE;
    if (code & Ctrl)
        mod |= VTERM_MOD_CTRL;
    if (code & Alt)
        mod |= VTERM_MOD_ALT;
    if (code & Shift)
        mod |= VTERM_MOD_SHIFT;

    VTermKey key = VTERM_KEY_NONE;
    switch (base) {
    case Tab: key = VTERM_KEY_TAB; break;
    case End: key = VTERM_KEY_END; break;
    case Home: key = VTERM_KEY_HOME; break;
    case Left: key = VTERM_KEY_LEFT; break;
    case Up: key = VTERM_KEY_UP; break;
    case Right: key = VTERM_KEY_RIGHT; break;
    case Down: key = VTERM_KEY_DOWN; break;
    case PageUp: key = VTERM_KEY_PAGEUP; break;
    case PageDown: key = VTERM_KEY_PAGEDOWN; break;
    case Insert: key = VTERM_KEY_INS; break;
    case Delete: key = VTERM_KEY_DEL; break;
    default:
        if (base >= F1 && base <= F12)
            key = VTermKey(VTERM_KEY_FUNCTION(base - F1 + 1));
        break;
    }
    if (key == VTERM_KEY_NONE) // the Windows and Applications keys send nothing
        return QByteArray();

    if (table.consoleModifiers()) {
        const int shifted = base | (code & Shift);
        const char *listed = table.find(shifted);
        // Shift+Home has no entry of its own in the Linux list, so it sends what Home does;
        // Shift+F1 is listed and stops at the first lookup.
        if (!listed && shifted != base)
            listed = table.find(base);
        // The model is asked without modifiers because Alt is added below as a leading ESC;
        // passing it here too would encode it twice.
        const QByteArray seq = listed ? QByteArray(listed) : vtermKey(key, VTERM_MOD_NONE);
        return (mod & VTERM_MOD_ALT) ? "\x1b" + seq : seq;
    }
    if (const char *listed = table.find(code))
        return QByteArray(listed);
    return vtermKey(key, VTermModifier(mod));
}

int TerminalKeyTranslator::keyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    int base = 0;
    switch (qtKey) {
    case Qt::Key_Tab: base = Tab; break;
    // Shift is set here whether or not Qt reports it, so back-tab is 1 + 16384 = 16385, the code
    // the Linux list has for it.
    case Qt::Key_Backtab: base = Tab; modifiers |= Qt::ShiftModifier; break;
    case Qt::Key_End: base = End; break;
    case Qt::Key_Home: base = Home; break;
    case Qt::Key_Left: base = Left; break;
    case Qt::Key_Up: base = Up; break;
    case Qt::Key_Right: base = Right; break;
    case Qt::Key_Down: base = Down; break;
    case Qt::Key_PageUp: base = PageUp; break;
    case Qt::Key_PageDown: base = PageDown; break;
    case Qt::Key_Insert: base = Insert; break;
    case Qt::Key_Delete: base = Delete; break;
    case Qt::Key_Super_L: base = LeftWindows; break;
    case Qt::Key_Super_R: base = RightWindows; break;
    case Qt::Key_Menu: base = Applications; break;
    default:
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
            base = F1 + (qtKey - Qt::Key_F1);
        break;
    }
    // This must come before the modifiers are added: Ctrl with a letter would otherwise give 4096,
    // and keyPressEvent would not send its text.
    if (!base)
        return 0;
    if (modifiers & Qt::ControlModifier)
        base += Ctrl;
    if (modifiers & Qt::AltModifier)
        base += Alt;
    if (modifiers & Qt::ShiftModifier)
        base += Shift;
    return base;
}
