/*
 * Filters characters for text boxes, converts between booleans and check-box values, and checks
 * label names. Both key filters look a character up through keyIn, in a fixed set and in the
 * caller's extra. NumericFieldEvent hands the numeric filter on as a test for single characters.
 */
#include "foundation/modGeneric.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Operators.h"
#include "platform/ui/FilteredField.h"

namespace {

// The key's character (its single-byte code) is one of allowed or of extra.
bool keyIn(std::int16_t key, QLatin1StringView allowed, const QString &extra)
{
    // Bounds the code before the cast: -1 would otherwise become the character 65535.
    if (key < 0 || key > 255)
        return false;
    const QChar ch{char16_t(key)};
    return allowed.contains(ch) || extra.contains(ch);
}

} // namespace

std::int16_t FilterNumericKey(std::int16_t KeyAscii, const QString &extra)
{
    if (KeyAscii == 8 || keyIn(KeyAscii, QLatin1StringView("0123456789"), extra))
        return KeyAscii;
    return 0;
}

std::optional<bool> NumericFieldEvent(QLineEdit *box, QEvent *event, const QString &extra)
{
    return ui::filteredFieldEvent(box, event, [extra](QChar c) {
        // Backspace passes as a key but is refused here as a character.
        return c.unicode() != 8 && c.unicode() <= 255 && FilterNumericKey(std::int16_t(c.unicode()), extra) != 0;
    });
}

std::int16_t FilterNameKey(std::int16_t KeyAscii, const QString &extra)
{
    static const QLatin1StringView allowed(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -()&[]_");
    switch (KeyAscii) {
    case 8: case 22: case 23: case 24:
        return KeyAscii;
    default:
        return keyIn(KeyAscii, allowed, extra) ? KeyAscii : 0;
    }
}

std::int16_t BooleanToCheckValue(const automation::Variant &value)
{
    try {
        return automation::compare(value, automation::Variant(true)) == automation::CompareResult::Equal ? 1 : 0;
    } catch (const automation::AutomationError &) {
        // A value that cannot be compared with true counts as unchecked.
        return 0;
    }
}

bool CheckValueToBoolean(std::int16_t value)
{
    return value != 0;
}

QString InvalidLabelCharacter(const QString &name)
{
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-_().! ");
    for (const QChar c : name) {
        // Only the comparison is in lower case: "Ab/C" gives "/".
        if (!allowed.contains(c.toLower()))
            return QString(c);
    }
    return QString();
}
