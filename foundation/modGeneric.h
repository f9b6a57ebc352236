#pragma once

#include "platform/automation/DispatchObject.h" // Variant, with ObjectRef complete

#include <QString>

#include <cstdint>
#include <optional>

class QEvent;
class QLineEdit;

// Key-press filters for text boxes (the handler replaces the key by the result; 0 drops
// it) and conversions between booleans and check-box values.

// Digits, Backspace (8) and the characters of extra (letter case counts).
std::int16_t FilterNumericKey(std::int16_t KeyAscii, const QString &extra);
// For the event filter of a numeric text box (FilterNumericKey with extra): its answer for
// the editing keys, which pass, and for a paste, which keeps the characters typing would;
// nothing for typed characters (left to FilterNumericKey) and other events.
std::optional<bool> NumericFieldEvent(QLineEdit *box, QEvent *event, const QString &extra);
// Letters, digits, blank and "-()&[]_", Backspace (8), the control codes 22, 23 and 24,
// and the characters of extra.
std::int16_t FilterNameKey(std::int16_t KeyAscii, const QString &extra);

// 1 (checked) for exactly the boolean true value (-1 as a number), else 0.
std::int16_t BooleanToCheckValue(const automation::Variant &value);
// False for 0; true for checked (1), grayed (2) and any other value.
bool CheckValueToBoolean(std::int16_t value);

// The first character of name that a tree label may not hold (anything but letters a-z,
// digits, "-_().!" and the blank, compared in lower case), in its own case; empty when
// there is none.
QString InvalidLabelCharacter(const QString &name);
