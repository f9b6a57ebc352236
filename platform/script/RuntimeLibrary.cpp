/*
 * Supplies the built-in constants and functions of VBScript. registerRuntimeLibrary adds them to a
 * ScriptLibrary as lambdas that receive the calling engine and the arguments, convert these with
 * the automation conversions and return a Variant; the helpers before it do the longer work on
 * dates, number formats and byte strings. Null is not treated alike everywhere: some functions
 * return it and others raise an error, so the test stands in each function or its helper. Rnd and
 * Randomize share a seed that lives in the engine, and Eval, Execute and GetRef run code in that
 * same engine.
 */
#include "platform/script/RuntimeLibrary.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"
#include "platform/automation/VariantArray.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLibrary.h"
#include "platform/script/ScriptingClasses.h"
#include "platform/script/UserWait.h"
#include "platform/ui/Prompts.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace script {

using automation::Arguments;
using automation::Variant;
using automation::VarType;
namespace Errors = automation::Errors;

namespace {

[[noreturn]] void invalid() { automation::raiseError(Errors::InvalidProcedureCall); }

// An argument skipped between commas is in the list as a Missing value, so the length alone does
// not tell whether it was given.
bool given(Arguments a, size_t i) { return a.size() > i && !a[i].isMissing(); }

QString text(const Variant &v) { return v.isString() ? v.stringValue() : automation::CStr(v); }

std::int32_t longAt(Arguments a, size_t i, std::int32_t fallback)
{
    return given(a, i) ? automation::CLng(a[i]) : fallback;
}

Qt::CaseSensitivity compareMode(Arguments a, size_t i)
{
    const int mode = longAt(a, i, 0);
    // 0 compares exactly and 1 ignores case; 2, the value of vbDatabaseCompare, raises an error
    // like other numbers.
    if (mode < 0 || mode > 1) invalid();
    return mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// InStr([start,] string1, string2[, compare]) and InStrB: the start only counts with three or
// more arguments; Null texts give Null. find(string1, string2, start, mode) is the position.
template<typename Find>
Variant inString(Arguments a, Find find)
{
    // With three arguments the first is the start, so a compare mode can be given only together
    // with a start, as the fourth.
    const bool hasStart = a.size() >= 3;
    const std::int32_t start = hasStart ? automation::CLng(a[0]) : 1;
    // The start is checked before the texts: a start of 0 raises an error even if a text is Null.
    // The compare mode is read last, so a Null text gives Null whatever the mode.
    if (start < 1) invalid();
    const size_t s1 = hasStart ? 1 : 0;
    if (a[s1].isNull() || a[s1 + 1].isNull()) return Variant::null();
    return Variant(std::int32_t(find(a[s1], a[s1 + 1], start, compareMode(a, s1 + 2))));
}

// Null in any of the first n arguments makes a string function's result Null.
bool anyNull(Arguments a, size_t n)
{
    for (size_t i = 0; i < n && i < a.size(); ++i)
        if (a[i].isNull()) return true;
    return false;
}

// The byte view of a string: its UTF-16 code units, low byte first.
QByteArray bytesOf(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

QString fromBytes(const QByteArray &b)
{
    // An odd count is rounded up to a whole character, and the fill with 0 leaves its high byte
    // clear: the single byte 65 becomes one unit 0x0041, "A".
    QString s((b.size() + 1) / 2, QChar(0));
    std::memcpy(s.data(), b.constData(), size_t(b.size()));
    return s;
}

// Numbers keep their kind through Abs, Int, Fix and Round; other values become Double.
Variant sameKind(const Variant &like, double value)
{
    switch (like.type()) {
    case VarType::Byte: return Variant(std::uint8_t(value));
    case VarType::Integer: return Variant(automation::toInt16(value));
    case VarType::Long: return Variant(automation::toInt32(value));
    case VarType::Single: return Variant(float(value));
    case VarType::Currency: return automation::changeType(Variant(value), VarType::Currency);
    case VarType::Date: return Variant::fromDate(value);
    // True is -1 as a number, so Abs(True) is 1, which a Boolean could not hold; hence Booleans
    // become Integer here.
    case VarType::Boolean:
    case VarType::Empty: return Variant(automation::toInt16(value));
    default: return Variant(value);
    }
}

// Applies f to a number argument; Null stays Null, Empty is 0.
template<typename F>
Variant numeric(const Variant &v, F f)
{
    // Null is caught before CDbl, so f sees real numbers only.
    if (v.isNull()) return Variant::null();
    return sameKind(v, f(automation::CDbl(v)));
}

// The value a Format function formats: Null has no form, a type mismatch.
const Variant &formatted(const Variant &v)
{
    if (v.isNull()) automation::raiseError(Errors::TypeMismatch);
    return v;
}

double doubleArg(const Variant &v)
{
    if (v.isNull()) automation::raiseError(Errors::InvalidUseOfNull);
    return automation::CDbl(v);
}

// Hex and Oct: the 16-bit pattern for Integer and Byte values, else the 32-bit one.
QString radix(const Variant &v, int base)
{
    const bool narrow = v.type() == VarType::Integer || v.type() == VarType::Byte || v.type() == VarType::Boolean
                        || v.isEmpty();
    const std::int32_t n = automation::CLng(v);
    // A negative Integer is cut to its own 16 bits, or the sign would fill all 32: Hex(-1) is
    // "FFFF" for an Integer and "FFFFFFFF" for a Long.
    const quint32 bits = narrow && n < 0 ? quint32(n) & 0xFFFFu : quint32(n);
    return QString::number(bits, base).toUpper();
}

// ---- dates ----

using automation::DateParts;
using automation::dateFromParts;
using automation::dateToParts;

double dateArg(const Variant &v)
{
    if (v.isNull()) automation::raiseError(Errors::InvalidUseOfNull);
    return automation::CDate(v);
}

// The whole days and the time of day of a date value (negative dates keep a positive time).
double dayPart(double d) { return d >= 0 ? std::floor(d) : std::ceil(d); }
// For -1.25 dayPart gives -1 and this gives 0.25, that is 06:00; a plain floor would give day -2
// and time 0.75.
double timeFraction(double d) { return std::fabs(d - dayPart(d)); }

int firstDayArg(Arguments a, size_t i)
{
    int first = longAt(a, i, 1);
    if (first == 0) first = 1;   // the system's first day of the week: Sunday here
    if (first < 1 || first > 7) invalid();
    return first;
}

// 1..7 counted from firstDay.
int weekdayFrom(const DateParts &p, int firstDay) { return (p.dayOfWeek - firstDay + 7) % 7 + 1; }

int dayOfYear(const DateParts &p) { return QDate(p.year, p.month, p.day).dayOfYear(); }

// The week of the year for DatePart("ww"), by the first-week rule: 1 the week of 1 January,
// 2 the first week with four days, 3 the first full week.
int weekOfYear(const DateParts &p, int firstDay, int firstWeek)
{
    const QDate date(p.year, p.month, p.day);
    // The first day of the week that holds d. Qt numbers Monday 1 to Sunday 7, which the remainder
    // turns into Sunday 1 to Saturday 7, the numbering of firstDay.
    auto weekStart = [firstDay](const QDate &d) {
        const int dow = d.dayOfWeek() % 7 + 1;   // 1 = Sunday
        return d.addDays(-((dow - firstDay + 7) % 7));
    };
    auto firstWeekStart = [&](int year) {
        const QDate jan1(year, 1, 1);
        QDate start = weekStart(jan1);
        // How many days of the week holding 1 January lie in the new year. For 2021, with weeks
        // from Monday, 1 January is a Friday and the week starts on 28 December, so 7 - 4 = 3
        // days; rule 2 wants four and moves the start to 4 January.
        const int daysInYear = 7 - int(start.daysTo(jan1));
        if ((firstWeek == 2 && daysInYear < 4) || (firstWeek == 3 && daysInYear < 7)) start = start.addDays(7);
        return start;
    };
    QDate start = firstWeekStart(p.year);
    // Days before the first week belong to the last week of the year before. Under rule 2 with
    // Monday weeks, 1 January 2021 counts from 30 December 2019: 368 days, 368 / 7 + 1 = week 53.
    if (date < start) start = firstWeekStart(p.year - 1);
    return int(start.daysTo(date) / 7) + 1;
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval intervalArg(const Variant &v)
{
    // Lower case makes "YYYY" and "yyyy" the same key. "m" means months and "n" minutes; an
    // unknown key raises an error.
    const QString s = text(v).toLower();
    static const QHash<QString, Interval> names{{"yyyy", Interval::Year}, {"q", Interval::Quarter},
        {"m", Interval::Month}, {"y", Interval::DayOfYear}, {"d", Interval::Day}, {"w", Interval::Weekday},
        {"ww", Interval::Week}, {"h", Interval::Hour}, {"n", Interval::Minute}, {"s", Interval::Second}};
    const auto it = names.find(s);
    if (it == names.end()) invalid();
    return *it;
}

double addMonths(double date, int months)
{
    const DateParts p = dateToParts(date);
    // The months are added to day 1, which exists in every month, and the day is put back
    // afterwards, cut to the month's length: 31 January 2023 plus one month is 28 February 2023.
    // The time of day is kept.
    const QDate first = QDate(p.year, p.month, 1).addMonths(months);
    if (!first.isValid()) invalid();
    const int day = std::min(p.day, first.daysInMonth());
    return dateFromParts(first.year(), first.month(), day, p.hour, p.minute, p.second);
}

double dateAdd(Interval iv, double n, double date)
{
    // A fraction of an interval is dropped toward zero: 1.9 adds 1 and -1.9 takes away 1.
    const double whole = std::trunc(n);
    switch (iv) {
    case Interval::Year: return addMonths(date, int(whole) * 12);
    case Interval::Quarter: return addMonths(date, int(whole) * 3);
    case Interval::Month: return addMonths(date, int(whole));
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: {
        // "y", "d" and "w" all add calendar days. The day may pass the end of the month here, as
        // dateFromParts is left to carry it over.
        const DateParts p = dateToParts(date);
        return dateFromParts(p.year, p.month, p.day + int(whole), p.hour, p.minute, p.second);
    }
    case Interval::Week: {
        const DateParts p = dateToParts(date);
        return dateFromParts(p.year, p.month, p.day + int(whole) * 7, p.hour, p.minute, p.second);
    }
    case Interval::Hour:
    case Interval::Minute:
    case Interval::Second: {
        const DateParts p = dateToParts(date);
        // Hours and minutes become seconds, and dateFromParts carries the excess: two hours are
        // 7200 seconds on top of the present ones.
        const double seconds = whole * (iv == Interval::Hour ? 3600 : iv == Interval::Minute ? 60 : 1);
        return dateFromParts(p.year, p.month, p.day, p.hour, p.minute, p.second + seconds);
    }
    }
    return date;
}

// Days since the epoch and seconds into the day, on a straight line.
qint64 epochSeconds(const DateParts &p)
{
    // Date values before the epoch have a negative day but a positive time, so they do not rise
    // evenly and cannot simply be subtracted. Here 29 December 1899 18:00 is -86400 + 64800 =
    // -21600, six hours before day 0.
    const qint64 days = QDate(1899, 12, 30).daysTo(QDate(p.year, p.month, p.day));
    return days * 86400 + p.hour * 3600 + p.minute * 60 + p.second;
}

qint64 dateDiff(Interval iv, double d1, double d2, int firstDay)
{
    const DateParts a = dateToParts(d1), b = dateToParts(d2);
    const qint64 sa = epochSeconds(a), sb = epochSeconds(b);
    // Rounds down also below zero, where C++ division goes toward zero. -21600 seconds must be day
    // -1; plain division would give 0 and merge it with the day after.
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    switch (iv) {
    // Calendar boundaries are counted, not elapsed time: from 31 December to 1 January is one
    // year, and one quarter and one month as well.
    case Interval::Year: return b.year - a.year;
    // Quarters are numbered 0 to 3 within the year: November 2023 to February 2024 is 4 + 0 - 3 =
    // 1.
    case Interval::Quarter: return (b.year - a.year) * 4 + (b.month - 1) / 3 - (a.month - 1) / 3;
    case Interval::Month: return (b.year - a.year) * 12 + b.month - a.month;
    case Interval::DayOfYear:
    case Interval::Day: return floorDiv(sb, 86400) - floorDiv(sa, 86400);
    // "w" counts whole spans of seven days, so 10 days give 1, whereas "ww" below counts the week
    // starts that are passed.
    case Interval::Weekday: return (floorDiv(sb, 86400) - floorDiv(sa, 86400)) / 7;
    case Interval::Week: {
        // Week starts (firstDay) crossed between the two days.
        auto weekIndex = [&](qint64 s) {
            const qint64 day = floorDiv(s, 86400);   // day 0 (30 Dec 1899) was a Saturday (7)
            // The shift makes the index rise exactly on firstDay. With Sunday (1), day 0 gives 6 /
            // 7 = 0 and day 1, a Sunday, gives 7 / 7 = 1, so Saturday to Sunday is one week.
            return floorDiv(day + 6 - (firstDay - 1), 7);
        };
        return weekIndex(sb) - weekIndex(sa);
    }
    // Both times are rounded down to the hour first, so 10:59 to 11:00 is one hour although a
    // single minute has passed.
    case Interval::Hour: return floorDiv(sb, 3600) - floorDiv(sa, 3600);
    case Interval::Minute: return floorDiv(sb, 60) - floorDiv(sa, 60);
    case Interval::Second: return sb - sa;
    }
    return 0;
}

QString monthName(int month, bool abbreviate)
{
    if (month < 1 || month > 12) invalid();
    // The C locale keeps the names English whatever the language of the system.
    return QLocale::c().monthName(month, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString weekdayName(int weekday, bool abbreviate, int firstDay)
{
    if (weekday < 1 || weekday > 7) invalid();
    // weekday counts from firstDay. With Monday (2) as the first day, weekday 1 gives 1, Monday,
    // and weekday 7 gives 7 % 7 = 0, Sunday, which Qt numbers 7.
    const int sundayBased = (weekday - 1 + firstDay - 1) % 7;   // 0 = Sunday
    const int qtDay = sundayBased == 0 ? 7 : sundayBased;
    return QLocale::c().dayName(qtDay, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString formatDateTime(double d, int format)
{
    const DateParts p = dateToParts(d);
    const QString twoDigits = QStringLiteral("%1");
    auto time = [&](bool seconds) {
        // On the 12-hour clock hour 0 is 12 AM and hour 12 is 12 PM; 13 becomes 1 PM.
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        QString s = QString::number(h12) + u':' + twoDigits.arg(p.minute, 2, 10, QChar(u'0'));
        if (seconds) s += u':' + twoDigits.arg(p.second, 2, 10, QChar(u'0'));
        return s + (p.hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
    };
    switch (format) {
    case 0: return automation::dateToString(d);
    case 1:
        return weekdayName(p.dayOfWeek, false, 1) + QStringLiteral(", ") + monthName(p.month, false) + u' ' + QString::number(p.day)
               + QStringLiteral(", ") + QString::number(p.year);
    case 2: return QString::number(p.month) + u'/' + QString::number(p.day) + u'/' + QString::number(p.year);
    case 3: return time(true);
    case 4: return twoDigits.arg(p.hour, 2, 10, QChar(u'0')) + u':' + twoDigits.arg(p.minute, 2, 10, QChar(u'0'));
    default: invalid();
    }
}

// ---- number formatting ----

// Tristate arguments: -1 true, 0 false, -2 the default.
bool tristate(Arguments a, size_t i, bool fallback)
{
    const int v = longAt(a, i, -2);
    // Numbers other than 0 and -2 all count as true, so a script may pass 1 as well as -1.
    return v == -2 ? fallback : v != 0;
}

QString formatNumber(double value, Arguments a, const QString &prefix, const QString &suffix, bool parensDefault)
{
    int digits = longAt(a, 1, -1);
    // -1 asks for the default of two decimals, so it has to be replaced before digits is used as a
    // power of ten.
    if (digits == -1) digits = 2;
    if (digits < -1 || digits > 255) invalid();
    const bool leadingDigit = tristate(a, 2, true);
    const bool parens = tristate(a, 3, parensDefault);
    const bool group = tristate(a, 4, true);
    const double scale = std::pow(10.0, digits);
    // The magnitude is rounded without its sign, so that 0.125 and -0.125 both give 0.13 in two
    // decimals; the sign is put on at the end.
    const double rounded = std::round(std::fabs(value) * scale) / scale;   // half away from zero
    QString body = QString::number(rounded, 'f', digits);
    QString intPart = body.section(u'.', 0, 0);
    const QString fraction = digits > 0 ? body.section(u'.', 1) : QString();
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567.
    if (group)
        for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, u',');
    // 0.5 becomes ".50", but without decimals the 0 stays, as the result would otherwise have no
    // digit.
    if (!leadingDigit && intPart == u"0" && digits > 0) intPart.clear();
    QString s = prefix + intPart + (digits > 0 ? u'.' + fraction : QString()) + suffix;
    // A value that rounds to zero gets no sign: -0.001 in two decimals is "0.00". The parentheses
    // go round prefix and suffix too, so FormatCurrency(-5) gives "($5.00)".
    if (value < 0 && rounded != 0) s = parens ? u'(' + s + u')' : u'-' + s;
    return s;
}

// ---- Rnd: the language's own 24-bit generator ----

float randomValue(std::uint32_t seed) { return float(seed) / float(0x1000000); }

quint32 floatBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The high 32 bits of a Double.
quint32 highBits(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return quint32(bits >> 32);
}

// A nested Eval/Execute failed: its error becomes the caller's error.
[[noreturn]] void raiseNested(ScriptEngine &engine)
{
    const ScriptError &e = engine.error();
    throw automation::AutomationError(e.number, e.description, e.source);
}

// ---- GetRef ----

// A procedure reference: calling its default member runs the procedure.
class ProcedureRef : public automation::DispatchObject
{
public:
    // Holds the engine by plain reference without owning it, so the engine must outlive each
    // ProcedureRef made for it.
    ProcedureRef(ScriptEngine &engine, QString name) : m_engine(engine), m_name(std::move(name)) {}
    QString className() const override { return QStringLiteral("Object"); }
    automation::DispId memberId(QStringView name) const override
    {
        // Only the empty name, the default member, is known; this object has no named members.
        return name.isEmpty() ? automation::DispIdValue : automation::DispIdUnknown;
    }
    Variant invoke(automation::DispId id, int flags, Arguments args) override
    {
        if (id != automation::DispIdValue || !(flags & (automation::InvokeMethod | automation::InvokePropertyGet)))
            automation::raiseError(Errors::NotSupported);
        // The procedure works on a copy of the arguments, and the loop below writes the list back
        // so that changes made to it reach the caller. After a failure raiseNested throws first
        // and the caller's arguments stay as they were.
        QList<Variant> list(args.begin(), args.end());
        bool ok = false;
        Variant r = m_engine.run(m_name, list, &ok);
        if (!ok) raiseNested(m_engine);
        for (size_t i = 0; i < args.size(); ++i) args[i] = list[qsizetype(i)];
        return r;
    }

private:
    ScriptEngine &m_engine;
    QString m_name;
};

void addConstants(ScriptLibrary &lib)
{
    auto c = [&lib](const char *name, std::int32_t value) {
        // Constants that fit 16 bits become Integer and larger ones Long, as the same numbers
        // written in a script would: vbArray (8192) is an Integer, vbMsgBoxSetForeground (65536) a
        // Long.
        lib.addConstant(QString::fromLatin1(name), value >= -32768 && value <= 32767 ? Variant(std::int16_t(value))
                                                                                     : Variant(value));
    };
    auto s = [&lib](const char *name, const QString &value) { lib.addConstant(QString::fromLatin1(name), Variant(value)); };
    s("vbNewLine", QStringLiteral("\r\n"));
    s("vbNullChar", QString(QChar(0)));
    s("vbFormFeed", QStringLiteral("\f"));
    s("vbVerticalTab", QStringLiteral("\v"));
    c("vbBinaryCompare", 0); c("vbTextCompare", 1);
    c("vbUseDefault", -2); c("vbTrue", -1); c("vbFalse", 0);
    c("vbGeneralDate", 0); c("vbLongDate", 1); c("vbShortDate", 2); c("vbLongTime", 3); c("vbShortTime", 4);
    c("vbUseSystemDayOfWeek", 0); c("vbSunday", 1); c("vbMonday", 2); c("vbTuesday", 3); c("vbWednesday", 4);
    c("vbThursday", 5); c("vbFriday", 6); c("vbSaturday", 7);
    c("vbUseSystem", 0); c("vbFirstJan1", 1); c("vbFirstFourDays", 2); c("vbFirstFullWeek", 3);
    c("vbEmpty", 0); c("vbNull", 1); c("vbInteger", 2); c("vbLong", 3); c("vbSingle", 4); c("vbDouble", 5);
    c("vbCurrency", 6); c("vbDate", 7); c("vbString", 8); c("vbObject", 9); c("vbError", 10); c("vbBoolean", 11);
    c("vbVariant", 12); c("vbDataObject", 13); c("vbDecimal", 14); c("vbByte", 17); c("vbArray", 8192);
    c("vbOKOnly", ui::vbOKOnly); c("vbOKCancel", ui::vbOKCancel); c("vbAbortRetryIgnore", ui::vbAbortRetryIgnore);
    c("vbYesNoCancel", ui::vbYesNoCancel); c("vbYesNo", ui::vbYesNo); c("vbRetryCancel", ui::vbRetryCancel);
    c("vbCritical", ui::vbCritical); c("vbQuestion", ui::vbQuestion); c("vbExclamation", ui::vbExclamation);
    c("vbInformation", ui::vbInformation); c("vbDefaultButton1", 0); c("vbDefaultButton2", 256);
    c("vbDefaultButton3", 512); c("vbDefaultButton4", 768); c("vbApplicationModal", 0); c("vbSystemModal", 4096);
    c("vbOK", ui::vbOK); c("vbCancel", ui::vbCancel); c("vbAbort", ui::vbAbort); c("vbRetry", ui::vbRetry);
    c("vbIgnore", ui::vbIgnore); c("vbYes", ui::vbYes); c("vbNo", ui::vbNo);
    c("vbMsgBoxHelpButton", 16384); c("vbMsgBoxSetForeground", 65536); c("vbMsgBoxRight", 524288);
    c("vbMsgBoxRtlReading", 1048576); c("vbDatabaseCompare", 2);
    // Colours are Long whatever their value.
    auto colour = [&lib](const char *name, std::int32_t value) { lib.addConstant(QString::fromLatin1(name), Variant(value)); };
    // Red is in the low byte, the order that RGB builds: RGB(0, 0, 255) is 0xFF0000, the same as
    // vbBlue.
    colour("vbBlack", 0); colour("vbRed", 0xFF); colour("vbGreen", 0xFF00); colour("vbYellow", 0xFFFF);
    colour("vbBlue", 0xFF0000); colour("vbMagenta", 0xFF00FF); colour("vbCyan", 0xFFFF00); colour("vbWhite", 0xFFFFFF);
}

} // namespace

// The library keeps the functions after this method has returned. The helpers fn, textFn, real and
// part may capture by reference because they run only during registration, but a lambda that goes
// into the library must capture by value, or it would refer to variables that are gone.
void registerRuntimeLibrary(ScriptLibrary &lib)
{
    automation::ClassRegistry::instance().registerLibrary(registerScriptingClasses);
    addConstants(lib);
    // The functions read arguments below minArgs without a test and use given() or longAt() beyond
    // it, so minArgs has to cover each index that is read directly.
    auto fn = [&lib](const char *name, int minArgs, int maxArgs, BuiltinFunction f, bool runsScript = false) {
        lib.addFunction(QString::fromLatin1(name), minArgs, maxArgs, std::move(f), runsScript);
    };
    // A string function of one text argument: Null gives Null.
    auto textFn = [&fn](const char *name, QString (*f)(const QString &)) {
        fn(name, 1, 1, [f](ScriptEngine &, Arguments a) {
            return a[0].isNull() ? Variant::null() : Variant(f(text(a[0])));
        });
    };

    // ---- strings ----
    fn("InStr", 2, 4, [](ScriptEngine &, Arguments a) {
        return inString(a, [](const Variant &h, const Variant &n, std::int32_t start, Qt::CaseSensitivity cs) {
            const QString hay = text(h), needle = text(n);
            // This comes before the test for an empty needle, so searching an empty text gives 0
            // even for an empty needle. In a longer text an empty needle is found at start itself.
            if (start > hay.size()) return qsizetype(0);
            if (needle.isEmpty()) return qsizetype(start);
            // Positions count from 1 and Qt's from 0: InStr(3, "abcabc", "b") searches from index
            // 2, finds index 4 and gives 5. A miss is -1 and becomes 0.
            return hay.indexOf(needle, start - 1, cs) + 1;
        });
    });
    fn("InStrB", 2, 4, [](ScriptEngine &, Arguments a) {
        // Positions count the strings' bytes.
        return inString(a, [](const Variant &h, const Variant &n, std::int32_t start, Qt::CaseSensitivity cs) {
            // Bytes have no case, so a text comparison lowers both strings before they are split
            // up. InStrB("ab", "b") looks for 62 00 in 61 00 62 00 and gives 3.
            auto bytes = [cs](const Variant &v) { return bytesOf(cs == Qt::CaseInsensitive ? text(v).toLower() : text(v)); };
            const QByteArray hay = bytes(h), needle = bytes(n);
            if (start > hay.size()) return qsizetype(0);
            if (needle.isEmpty()) return qsizetype(start);
            return hay.indexOf(needle, start - 1) + 1;
        });
    });
    fn("InStrRev", 2, 4, [](ScriptEngine &, Arguments a) {
        if (anyNull(a, 2)) automation::raiseError(Errors::InvalidUseOfNull);
        const QString hay = text(a[0]), needle = text(a[1]);
        const std::int32_t start = longAt(a, 2, -1);
        if (start == 0 || start < -1) invalid();
        const Qt::CaseSensitivity cs = compareMode(a, 3);
        if (start > hay.size()) return Variant(std::int32_t(0));
        // start is the last position a match may cover, not where it may begin. InStrRev("abcabc",
        // "bc", 5) may begin at index 5 - 2 = 3 at the latest, so it finds index 1 and gives 2.
        const int from = start == -1 ? int(hay.size()) : start;
        if (needle.isEmpty()) return Variant(std::int32_t(from));
        // Without this the index passed to lastIndexOf would be negative, which Qt counts from the
        // end of the string.
        if (needle.size() > from) return Variant(std::int32_t(0));
        return Variant(std::int32_t(hay.lastIndexOf(needle, from - needle.size(), cs) + 1));
    });
    fn("Replace", 3, 6, [](ScriptEngine &, Arguments a) {
        if (anyNull(a, 3)) automation::raiseError(Errors::InvalidUseOfNull);
        const QString s = text(a[0]), find = text(a[1]), with = text(a[2]);
        const std::int32_t start = longAt(a, 3, 1), count = longAt(a, 4, -1);
        if (start < 1 || count < -1) invalid();
        const Qt::CaseSensitivity cs = compareMode(a, 5);
        // The result starts at start (what comes before it is dropped).
        QString rest = s.mid(start - 1);
        if (find.isEmpty() || count == 0) return Variant(rest);
        QString out;
        qsizetype pos = 0;
        int done = 0;
        // The search goes on behind each hit in the original text, so inserted text is not
        // searched again: replacing "a" with "aa" in "aaa" ends with six letters. A count of -1
        // sets no limit.
        while (count < 0 || done < count) {
            const qsizetype hit = rest.indexOf(find, pos, cs);
            if (hit < 0) break;
            out += QStringView(rest).mid(pos, hit - pos);
            out += with;
            pos = hit + find.size();
            ++done;
        }
        out += QStringView(rest).mid(pos);
        return Variant(out);
    });
    textFn("UCase", [](const QString &s) { return s.toUpper(); });
    textFn("LCase", [](const QString &s) { return s.toLower(); });
    // LTrim, RTrim and Trim remove the space character alone; tabs and line ends stay.
    textFn("LTrim", [](const QString &s) {
        qsizetype i = 0;
        while (i < s.size() && s[i] == u' ') ++i;
        return s.mid(i);
    });
    textFn("RTrim", [](const QString &s) {
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == u' ') --n;
        return s.left(n);
    });
    textFn("Trim", [](const QString &s) {
        qsizetype i = 0, n = s.size();
        while (i < n && s[i] == u' ') ++i;
        while (n > i && s[n - 1] == u' ') --n;
        return s.mid(i, n - i);
    });
    textFn("StrReverse", [](const QString &s) {
        QString r = s;
        std::reverse(r.begin(), r.end());
        return r;
    });
    // Mid(v, start[, length]) = text, as the parser rewrites it: v with up to length
    // characters from start replaced by text, the length of v unchanged.
    fn("Mid Statement", 4, 4, [](ScriptEngine &, Arguments a) {
        if (a[0].isNull()) automation::raiseError(Errors::InvalidUseOfNull);
        QString s = text(a[0]);
        const std::int32_t start = automation::CLng(a[1]);
        if (start < 1 || start > s.size()) invalid();
        const QString with = text(a[3]);
        // The text is cut to the room that is left, which keeps the length of v: "XYZ" at position
        // 5 of "abcdef" has 6 - 4 = 2 places and gives "abcdXY".
        qsizetype n = std::min<qsizetype>(with.size(), s.size() - (start - 1));
        if (given(a, 2)) {
            const std::int32_t length = automation::CLng(a[2]);
            if (length < 0) invalid();
            n = std::min<qsizetype>(n, length);
        }
        s.replace(start - 1, n, with.left(n));
        return Variant(s);
    });
    fn("Space", 1, 1, [](ScriptEngine &, Arguments a) {
        const std::int32_t n = automation::CLng(a[0]);
        if (n < 0) invalid();
        return Variant(QString(n, QChar(u' ')));
    });
    fn("String", 2, 2, [](ScriptEngine &, Arguments a) {
        if (anyNull(a, 2)) return Variant::null();
        const std::int32_t n = automation::CLng(a[0]);
        if (n < 0) invalid();
        QChar c;
        if (a[1].isString()) {
            if (a[1].stringValue().isEmpty()) invalid();
            c = a[1].stringValue()[0];
        } else {
            // Only the low byte of a character code counts: String(3, 321) uses 321 - 256 = 65 and
            // gives "AAA".
            c = QChar(char16_t(automation::CLng(a[1]) & 0xFF));
        }
        return Variant(QString(n, c));
    });
    fn("StrComp", 2, 3, [](ScriptEngine &, Arguments a) {
        if (anyNull(a, 2)) return Variant::null();
        const int r = text(a[0]).compare(text(a[1]), compareMode(a, 2));
        // compare promises only the sign of its result, so it is brought to -1, 0 or 1 here.
        return Variant(std::int16_t(r < 0 ? -1 : r > 0 ? 1 : 0));
    });
    fn("Split", 1, 4, [](ScriptEngine &, Arguments a) {
        if (a[0].isNull()) automation::raiseError(Errors::InvalidUseOfNull);
        const QString s = text(a[0]);
        const QString delim = given(a, 1) ? text(a[1]) : QStringLiteral(" ");
        const std::int32_t count = longAt(a, 2, -1);
        if (count < -1) invalid();
        const Qt::CaseSensitivity cs = compareMode(a, 3);
        QList<Variant> parts;
        if (!s.isEmpty() && count != 0) {
            if (delim.isEmpty()) {
                parts << Variant(s);
            } else {
                qsizetype pos = 0;
                // With a count the loop stops one part early and the last part takes the whole
                // rest: Split("a,b,c", ",", 2) gives "a" and "b,c".
                while (count < 0 || parts.size() < count - 1) {
                    const qsizetype hit = s.indexOf(delim, pos, cs);
                    if (hit < 0) break;
                    parts << Variant(s.mid(pos, hit - pos));
                    pos = hit + delim.size();
                }
                parts << Variant(s.mid(pos));
            }
        }
        // An empty text or a count of 0 gives an array with upper bound -1, so that a loop from 0
        // to UBound does not run.
        if (parts.isEmpty()) return Variant(automation::VariantArray({-1}));
        return Variant(automation::VariantArray::fromList(parts));
    });
    fn("Join", 1, 2, [](ScriptEngine &, Arguments a) {
        if (a[0].isNull()) automation::raiseError(Errors::InvalidUseOfNull);
        if (a[0].isObject()) automation::raiseError(Errors::NotSupported);
        // The dimensions are asked for only once the value is known to be an array; the order of
        // the two tests matters.
        if (!a[0].isArray() || a[0].arrayValue().dimensions() != 1) automation::raiseError(Errors::TypeMismatch);
        const QString delim = given(a, 1) ? text(a[1]) : QStringLiteral(" ");
        QStringList parts;
        for (const Variant &v : a[0].arrayValue()) {
            if (v.isObject() || v.isArray() || v.isNull()) automation::raiseError(Errors::TypeMismatch);
            parts << text(v);
        }
        return Variant(parts.join(delim));
    });
    fn("Filter", 2, 4, [](ScriptEngine &, Arguments a) {
        if (!a[0].isArray() || a[0].arrayValue().dimensions() != 1) automation::raiseError(Errors::TypeMismatch);
        if (a[1].isNull()) automation::raiseError(Errors::InvalidUseOfNull);
        const QString value = text(a[1]);
        const bool include = given(a, 2) ? automation::CBool(a[2]) : true;
        const Qt::CaseSensitivity cs = compareMode(a, 3);
        QList<Variant> kept;
        // With include False the comparison turns round and keeps the elements that do not contain
        // the value.
        for (const Variant &v : a[0].arrayValue())
            if (text(v).contains(value, cs) == include) kept << Variant(text(v));
        if (kept.isEmpty()) return Variant(automation::VariantArray({-1}));
        return Variant(automation::VariantArray::fromList(kept));
    });
    auto firstUnit = [](Arguments a) {
        if (a[0].isNull()) automation::raiseError(Errors::InvalidUseOfNull);
        const QString s = text(a[0]);
        if (s.isEmpty()) invalid();
        return s[0].unicode();
    };
    // An Integer is signed, so characters from U+8000 on come out negative: U+FFFD gives 65533 -
    // 65536 = -3.
    fn("AscW", 1, 1, [firstUnit](ScriptEngine &, Arguments a) { return Variant(std::int16_t(firstUnit(a))); });
    fn("AscB", 1, 1, [firstUnit](ScriptEngine &, Arguments a) { return Variant(std::uint8_t(firstUnit(a) & 0xFF)); });
    fn("ChrW", 1, 1, [](ScriptEngine &, Arguments a) {
        const std::int32_t c = automation::CLng(a[0]);
        // The range takes both the negative numbers that AscW gives and the plain codes: -3 and
        // 65533 both make U+FFFD.
        if (c < -32768 || c > 65535) invalid();
        return Variant(QString(QChar(char16_t(c & 0xFFFF))));
    });
    fn("ChrB", 1, 1, [](ScriptEngine &, Arguments a) {
        const std::int32_t c = automation::CLng(a[0]);
        if (c < 0 || c > 255) invalid();
        return Variant(fromBytes(QByteArray(1, char(c))));
    });
    fn("Hex", 1, 1, [](ScriptEngine &, Arguments a) {
        return a[0].isNull() ? Variant::null() : Variant(radix(a[0], 16));
    });
    fn("Oct", 1, 1, [](ScriptEngine &, Arguments a) {
        return a[0].isNull() ? Variant::null() : Variant(radix(a[0], 8));
    });
    textFn("Escape", [](const QString &s) {
        QString out;
        for (QChar c : s) {
            const char16_t u = c.unicode();
            // Letters, digits and the listed signs stay. Other characters below 256 take two hex
            // digits and the rest "%u" with four: a space becomes "%20" and U+20AC "%u20AC".
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
                || QStringView(u"@*_+-./").contains(c))
                out += c;
            else if (u < 256)
                out += u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
            else
                out += QStringLiteral("%u") + QString::number(u, 16).toUpper().rightJustified(4, u'0');
        }
        return out;
    });
    textFn("Unescape", [](const QString &s) {
        QString out;
        for (qsizetype i = 0; i < s.size(); ++i) {
            bool ok = false;
            // The long form is tried first, and only if all four digits are there. What fits
            // neither form is copied as it stands, so the "%" of "100%" stays.
            if (s[i] == u'%' && i + 5 < s.size() + 0 && s[i + 1] == u'u') {
                const uint u = s.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok) { out += QChar(char16_t(u)); i += 5; continue; }
            }
            if (s[i] == u'%' && i + 2 < s.size()) {
                const uint u = s.mid(i + 1, 2).toUInt(&ok, 16);
                if (ok) { out += QChar(char16_t(u)); i += 2; continue; }
            }
            out += s[i];
        }
        return out;
    });
    fn("LenB", 1, 1, [](ScriptEngine &, Arguments a) {
        return a[0].isNull() ? Variant::null() : Variant(std::int32_t(text(a[0]).size() * 2));
    });
    auto byteSlice = [](const Variant &v, qsizetype from, qsizetype n) {
        return Variant(fromBytes(bytesOf(text(v)).mid(from, n)));
    };
    fn("MidB", 2, 3, [byteSlice](ScriptEngine &, Arguments a) {
        const std::int32_t start = automation::CLng(a[1]);
        // -1 makes mid run to the end, so it stands for a missing length; the test below rejects a
        // negative length that the script gave itself.
        const std::int32_t n = longAt(a, 2, -1);
        if (start < 1 || (given(a, 2) && n < 0)) invalid();
        return a[0].isNull() ? Variant::null() : byteSlice(a[0], start - 1, n);
    });
    fn("LeftB", 2, 2, [byteSlice](ScriptEngine &, Arguments a) {
        const std::int32_t n = automation::CLng(a[1]);
        if (n < 0) invalid();
        return a[0].isNull() ? Variant::null() : byteSlice(a[0], 0, n);
    });
    fn("RightB", 2, 2, [byteSlice](ScriptEngine &, Arguments a) {
        const std::int32_t n = automation::CLng(a[1]);
        if (n < 0) invalid();
        if (a[0].isNull()) return Variant::null();
        const qsizetype size = text(a[0]).size() * 2;
        // Asking for more bytes than there are starts at 0 and gives the whole string.
        // RightB("ab", 2) starts at 4 - 2 = 2 and gives "b".
        return byteSlice(a[0], std::max<qsizetype>(0, size - n), n);
    });

    // ---- math ----
    fn("Abs", 1, 1, [](ScriptEngine &, Arguments a) { return numeric(a[0], [](double x) { return std::fabs(x); }); });
    // Int rounds down and Fix toward zero, which differs for negative numbers: Int(-2.5) is -3 and
    // Fix(-2.5) is -2.
    fn("Int", 1, 1, [](ScriptEngine &, Arguments a) { return numeric(a[0], [](double x) { return std::floor(x); }); });
    fn("Fix", 1, 1, [](ScriptEngine &, Arguments a) { return numeric(a[0], [](double x) { return std::trunc(x); }); });
    fn("Round", 1, 2, [](ScriptEngine &, Arguments a) {
        const std::int32_t digits = longAt(a, 1, 0);
        if (digits < 0) invalid();
        if (a[0].isNull()) return Variant::null();
        const double scale = std::pow(10.0, digits);
        const double x = automation::CDbl(a[0]);
        // Halves go to the even neighbour, unlike in formatNumber: Round(2.5) is 2, and
        // Round(0.125, 2) rounds 12.5 to 12 and gives 0.12.
        const double r = digits == 0 ? automation::roundHalfEven(x) : automation::roundHalfEven(x * scale) / scale;
        if (a[0].type() == VarType::Boolean) return Variant(r != 0);
        return a[0].isString() ? Variant(r) : sameKind(a[0], r);
    });
    fn("Sgn", 1, 1, [](ScriptEngine &, Arguments a) {
        const double x = doubleArg(a[0]);
        return Variant(std::int16_t(x > 0 ? 1 : x < 0 ? -1 : 0));
    });
    auto real = [&fn](const char *name, double (*f)(double), bool (*domain)(double)) {
        fn(name, 1, 1, [f, domain](ScriptEngine &, Arguments a) {
            if (a[0].isNull()) return Variant::null();
            const double x = automation::CDbl(a[0]);
            // A null domain means that every number is accepted. The test comes before f, so
            // Log(0) raises InvalidProcedureCall and not the Overflow that its infinite result
            // would raise; Exp(1000) does end in Overflow.
            if (domain && !domain(x)) invalid();
            const double r = f(x);
            if (std::isinf(r)) automation::raiseError(Errors::Overflow);
            return Variant(r);
        });
    };
    real("Sqr", [](double x) { return std::sqrt(x); }, [](double x) { return x >= 0; });
    real("Exp", [](double x) { return std::exp(x); }, nullptr);
    real("Log", [](double x) { return std::log(x); }, [](double x) { return x > 0; });
    real("Sin", [](double x) { return std::sin(x); }, nullptr);
    real("Cos", [](double x) { return std::cos(x); }, nullptr);
    real("Tan", [](double x) { return std::tan(x); }, nullptr);
    real("Atn", [](double x) { return std::atan(x); }, nullptr);
    fn("Rnd", 0, 1, [](ScriptEngine &engine, Arguments a) {
        // A reference into the engine, so the assignments below change the state that the next Rnd
        // or Randomize starts from.
        std::uint32_t &seed = engine.randomSeed();
        if (given(a, 0)) {
            const float x = automation::CSng(a[0]);
            if (x == 0) return Variant(randomValue(seed));   // the last number again
            if (x < 0) {                                      // a seed of the number's bits
                const quint32 b = floatBits(x);
                // Only the low 24 bits of the seed affect the next step, so the top byte, with the
                // sign and most of the exponent, is added in at the bottom. For -1 the bits are
                // 0xBF800000 and the low 24 become 0x8000BF.
                seed = b + (b >> 24);
            }
        }
        // The mask keeps the state below 2^24. A float holds such numbers exactly, so randomValue
        // gives at least 0 and stays below 1. A positive argument leads here just like none.
        seed = (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        return Variant(randomValue(seed));
    });
    // Randomize replaces the middle two bytes of the state and keeps its low byte, so the
    // same number repeats a sequence only after Rnd with a negative number.
    fn("Randomize", 0, 1, [](ScriptEngine &engine, Arguments a) {
        const double n = given(a, 0) ? automation::CDbl(a[0])
                                     : double(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0;
        const quint32 high = highBits(n);
        std::uint32_t &seed = engine.randomSeed();
        // Folds the upper half of the Double into 16 bits and puts them in bits 8 to 23. For
        // Randomize 1 the upper half is 0x3FF00000, which folds to 0x3FF0 and gives 0x3FF000 plus
        // the old low byte.
        seed = (seed & 0xFFu) | ((((high & 0xFFFFu) ^ (high >> 16)) << 8) & 0xFFFF00u);
        return Variant();
    });
    lib.setStatementOnly(QStringLiteral("Randomize"));

    fn("RGB", 3, 3, [](ScriptEngine &, Arguments a) {
        std::int32_t rgb = 0;
        for (int i = 0; i < 3; ++i) {
            const std::int32_t part = automation::CLng(a[i]);
            if (part < 0) invalid();
            // Parts above 255 are cut to 255 so that they do not spill into the next colour:
            // RGB(300, 1, 0) is 255 + 256 = 511.
            rgb |= std::min(part, 255) << (8 * i);
        }
        return Variant(rgb);
    });

    // ---- the engine and its locale (fixed US English) ----
    fn("ScriptEngine", 0, 0, [](ScriptEngine &, Arguments) { return Variant(QStringLiteral("VBScript")); });
    fn("ScriptEngineMajorVersion", 0, 0, [](ScriptEngine &, Arguments) { return Variant(std::int32_t(5)); });
    fn("ScriptEngineMinorVersion", 0, 0, [](ScriptEngine &, Arguments) { return Variant(std::int32_t(8)); });
    fn("ScriptEngineBuildVersion", 0, 0, [](ScriptEngine &, Arguments) { return Variant(std::int32_t(16384)); });
    constexpr std::int32_t usEnglish = 1033;
    fn("GetLocale", 0, 0, [](ScriptEngine &, Arguments) { return Variant(usEnglish); });
    // Accepts a locale but leaves everything as it is and returns 1033, the same number as
    // GetLocale.
    fn("SetLocale", 0, 1, [](ScriptEngine &, Arguments) { return Variant(usEnglish); });

    // ---- tests ----
    fn("IsDate", 1, 1, [](ScriptEngine &, Arguments a) { return Variant(automation::IsDate(a[0])); });
    fn("IsNumeric", 1, 1, [](ScriptEngine &, Arguments a) { return Variant(automation::IsNumeric(a[0])); });

    // ---- dates ----
    auto nowValue = [] { return scriptDate(QDateTime::currentDateTime()); };
    fn("Now", 0, 0, [nowValue](ScriptEngine &, Arguments) { return Variant::fromDate(nowValue()); });
    // Date and Time each read the clock themselves, so a script that calls both around midnight
    // can get parts of two different days; a single Now does not have this split.
    fn("Date", 0, 0, [nowValue](ScriptEngine &, Arguments) { return Variant::fromDate(std::floor(nowValue())); });
    fn("Time", 0, 0, [nowValue](ScriptEngine &, Arguments) {
        const double n = nowValue();
        return Variant::fromDate(n - std::floor(n));
    });
    fn("Timer", 0, 0, [](ScriptEngine &, Arguments) {
        // Seconds since midnight, so the value starts again from 0 each day and a difference taken
        // across midnight is negative.
        return Variant(float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0));
    });
    auto part = [&fn](const char *name, int (*f)(const DateParts &)) {
        fn(name, 1, 1, [f](ScriptEngine &, Arguments a) {
            if (a[0].isNull()) return Variant::null();
            return Variant(std::int16_t(f(dateToParts(automation::CDate(a[0])))));
        });
    };
    part("Year", [](const DateParts &p) { return p.year; });
    part("Month", [](const DateParts &p) { return p.month; });
    part("Day", [](const DateParts &p) { return p.day; });
    part("Hour", [](const DateParts &p) { return p.hour; });
    part("Minute", [](const DateParts &p) { return p.minute; });
    part("Second", [](const DateParts &p) { return p.second; });
    fn("Weekday", 1, 2, [](ScriptEngine &, Arguments a) {
        const int firstDay = firstDayArg(a, 1);
        if (a[0].isNull()) return Variant::null();
        // The first day is checked before the date, so a bad one raises an error even for Null.
        // With Monday (2) first, a Sunday gives (1 - 2 + 7) % 7 + 1 = 7.
        return Variant(std::int16_t(weekdayFrom(dateToParts(automation::CDate(a[0])), firstDay)));
    });
    fn("DateSerial", 3, 3, [](ScriptEngine &, Arguments a) {
        // Years 0-29 are 2000-2029 and 30-99 are 1930-1999; the date must lie in 100-9999.
        int year = automation::CInt(a[0]);
        if (year >= 0 && year <= 99) year += year < 30 ? 2000 : 1900;
        const int month = automation::CInt(a[1]), day = automation::CInt(a[2]);
        // The year in which the month lands: month 14 adds 13 / 12 = 1, and month 0, the December
        // before, takes away 12 / 12 = 1. It is checked before dateFromParts is called, so
        // DateSerial(9999, 13, 1) stops here with year 10000.
        const int monthsYear = year + (month > 0 ? (month - 1) / 12 : -((12 - month) / 12));
        if (monthsYear < 100 || monthsYear > 9999) invalid();
        const double d = dateFromParts(year, month, day);
        constexpr double firstDay = -657434.0, dayAfterLast = 2958466.0;   // 1/1/100, 1/1/10000
        // The day can still carry the date over the limit, as in DateSerial(9999, 12, 32). Written
        // as a negated range, the test also turns away a result that is not a number.
        if (!(d >= firstDay && d < dayAfterLast)) invalid();
        return Variant::fromDate(d);
    });
    fn("TimeSerial", 3, 3, [](ScriptEngine &, Arguments a) {
        // 30 December 1899 is day 0, so only the time makes up the value: TimeSerial(6, 0, 0) is
        // 0.25.
        return Variant::fromDate(dateFromParts(1899, 12, 30, automation::CInt(a[0]), automation::CInt(a[1]),
                                               automation::CInt(a[2])));
    });
    fn("DateValue", 1, 1, [](ScriptEngine &, Arguments a) {
        // Through dateArg, DateValue and TimeValue raise an error for Null, whereas Year, Month
        // and the other parts return Null.
        return Variant::fromDate(dayPart(dateArg(a[0])));
    });
    fn("TimeValue", 1, 1, [](ScriptEngine &, Arguments a) {
        return Variant::fromDate(timeFraction(dateArg(a[0])));
    });
    fn("DateAdd", 3, 3, [](ScriptEngine &, Arguments a) {
        if (a[2].isNull()) return Variant::null();
        // Only a Null date gives Null; a Null number raises InvalidUseOfNull in doubleArg.
        return Variant::fromDate(dateAdd(intervalArg(a[0]), doubleArg(a[1]), dateArg(a[2])));
    });
    fn("DateDiff", 3, 5, [](ScriptEngine &, Arguments a) {
        if (a[1].isNull() || a[2].isNull()) return Variant::null();
        const qint64 d = dateDiff(intervalArg(a[0]), automation::CDate(a[1]), automation::CDate(a[2]), firstDayArg(a, 3));
        return Variant(std::int32_t(d));
    });
    fn("DatePart", 2, 4, [](ScriptEngine &, Arguments a) {
        if (a[1].isNull()) return Variant::null();
        const DateParts p = dateToParts(automation::CDate(a[1]));
        // The first day and the first-week rule are checked for each interval, so a bad one raises
        // an error even with "yyyy", which does not use them.
        const int firstDay = firstDayArg(a, 2);
        int firstWeek = longAt(a, 3, 1);
        if (firstWeek == 0) firstWeek = 1;
        if (firstWeek < 1 || firstWeek > 3) invalid();
        int r = 0;
        switch (intervalArg(a[0])) {
        case Interval::Year: r = p.year; break;
        case Interval::Quarter: r = (p.month - 1) / 3 + 1; break;
        case Interval::Month: r = p.month; break;
        case Interval::DayOfYear: r = dayOfYear(p); break;
        case Interval::Day: r = p.day; break;
        case Interval::Weekday: r = weekdayFrom(p, firstDay); break;
        case Interval::Week: r = weekOfYear(p, firstDay, firstWeek); break;
        case Interval::Hour: r = p.hour; break;
        case Interval::Minute: r = p.minute; break;
        case Interval::Second: r = p.second; break;
        }
        return Variant(std::int32_t(r));
    });
    fn("MonthName", 1, 2, [](ScriptEngine &, Arguments a) {
        return Variant(monthName(automation::CLng(a[0]), given(a, 1) && automation::CBool(a[1])));
    });
    fn("WeekdayName", 1, 3, [](ScriptEngine &, Arguments a) {
        return Variant(weekdayName(automation::CLng(a[0]), given(a, 1) && automation::CBool(a[1]), firstDayArg(a, 2)));
    });
    fn("FormatDateTime", 1, 2, [](ScriptEngine &, Arguments a) {
        return Variant(formatDateTime(automation::CDate(formatted(a[0])), longAt(a, 1, 0)));
    });

    // ---- formatting ----
    fn("FormatNumber", 1, 5, [](ScriptEngine &, Arguments a) {
        return Variant(formatNumber(automation::CDbl(formatted(a[0])), a, QString(), QString(), false));
    });
    fn("FormatCurrency", 1, 5, [](ScriptEngine &, Arguments a) {
        return Variant(formatNumber(automation::CDbl(formatted(a[0])), a, QStringLiteral("$"), QString(), true));
    });
    fn("FormatPercent", 1, 5, [](ScriptEngine &, Arguments a) {
        // The factor comes before the rounding, so the decimals count in the percentage: 0.1234
        // gives "12.34%".
        return Variant(formatNumber(automation::CDbl(formatted(a[0])) * 100, a, QString(), QStringLiteral("%"), false));
    });

    // ---- code ----
    fn("Eval", 1, 1, [](ScriptEngine &engine, Arguments a) {
        bool ok = false;
        Variant r = engine.eval(text(a[0]), &ok);
        // The failed code has left its error in the engine, and raising it again here lets the
        // calling statement fail with the same number, description and source.
        if (!ok) raiseNested(engine);
        return r;
    }, true);
    auto execute = [](ScriptEngine &engine, Arguments a) {
        if (!engine.executeStatement(text(a[0]))) raiseNested(engine);
        return Variant();
    };
    fn("Execute", 1, 1, execute, true);
    fn("ExecuteGlobal", 1, 1, execute, true);
    fn("GetRef", 1, 1, [](ScriptEngine &engine, Arguments a) {
        const QString name = text(a[0]);
        // A wrong name fails here, at GetRef, and not later when the reference is called.
        if (!engine.hasProcedure(name)) invalid();
        return Variant(automation::ObjectRef(new ProcedureRef(engine, name)));
    });

    // ---- user interface ----
    fn("MsgBox", 1, 5, [](ScriptEngine &, Arguments a) {
        ui::MessageBoxRequest r;
        r.text = a[0].isNull() ? QString() : text(a[0]);
        r.style = longAt(a, 1, ui::vbOKOnly);
        r.title = given(a, 2) ? text(a[2]) : QStringLiteral("VBScript");
        // Built after the arguments are converted, so an argument error leaves before it exists;
        // it lasts until the prompt has returned.
        UserWait wait;
        return Variant(std::int16_t(ui::prompts().messageBox(r)));
    }, true);
    fn("InputBox", 1, 7, [](ScriptEngine &, Arguments a) {
        ui::InputBoxRequest r;
        r.prompt = text(a[0]);
        r.title = given(a, 1) ? text(a[1]) : QStringLiteral("VBScript");
        r.defaultText = given(a, 2) ? text(a[2]) : QString();
        QString answer;
        UserWait wait;
        // A cancelled box gives an empty string, which a script cannot tell from an empty answer.
        if (!ui::prompts().inputBox(r, &answer)) return Variant(QString());
        return Variant(answer);
    }, true);

    // ---- objects ----
    fn("GetObject", 0, 2, [](ScriptEngine &, Arguments a) {
        // Only the form that makes a new object of a class: GetObject("", "Lib.Class").
        const QString path = given(a, 0) ? text(a[0]) : QString();
        if (path.isEmpty() && given(a, 1)) return Variant(automation::CreateObject(text(a[1])));
        // A call with a path, or with no class, ends here with an error.
        automation::raiseError(Errors::CannotCreateObject);
    });
}

} // namespace script
