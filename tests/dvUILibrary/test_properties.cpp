// The value classes without their dialogs: values at creation, what assigning and reading
// does to each kind of property, and the member identifiers scripts rely on.
#include "dvUILibrary/dvUILibraryClasses.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "tests/platform/automation/AutomationTestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace automation;
using automation::test::errorOf;

namespace {

// Shared fixture for the value class tests: it makes the classes creatable by name once, then
// hands each test fresh objects.
class ValueClasses : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. Without the registration, CreateObject would
    // have no dvUILibrary classes to find.
    static void SetUpTestSuite() { ClassRegistry::instance().registerLibrary(dvUILibrary::registerClasses); }

    // Puts the library name before the class name, so "RangeValue" is asked for as
    // "dvUILibrary.RangeValue".
    static ObjectRef create(const char *className)
    {
        return CreateObject(QStringLiteral("dvUILibrary.") + QLatin1String(className));
    }
};

// Wraps a literal as a text Variant, so that a table can hold texts, numbers, Null and Empty side
// by side.
Variant S(const char *text)
{
    return Variant(QString::fromLatin1(text));
}

// The local clock as a day number that can be compared with what CDate returns. Milliseconds are
// dropped: a bound that kept them could lie after a value stored in whole seconds within the same
// second.
double nowDays()
{
    // Read once, so that the date and the time belong to the same instant even around midnight.
    const QDateTime t = QDateTime::currentDateTime();
    return dateFromParts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                         t.time().second());
}

} // namespace

TEST_F(ValueClasses, ValuesAtCreation)
{
    struct Case {
        const char *className, *member;
        VarType type;
        const char *text;
    };
    // Type and text are checked apart because the text alone hides a difference: ReturnValue is an
    // Integer and Default a Double, yet both read "0".
    const Case cases[] = {
        {"RangeValue", "Caption", VarType::String, "Enter Value"},
        {"RangeValue", "Message", VarType::String, "Please Enter Value:"},
        {"RangeValue", "ReturnValue", VarType::Integer, "0"},
        {"RangeValue", "Default", VarType::Double, "0"},
        {"RangeValue", "Min", VarType::Double, "0"},
        {"RangeValue", "Max", VarType::Double, "100"},
        {"SliderValue", "Caption", VarType::String, "Select Value"},
        {"SliderValue", "Message", VarType::String, "Please Select Value:"},
        {"SliderValue", "ReturnValue", VarType::Integer, "0"},
        {"SliderValue", "Default", VarType::Double, "0"},
        {"SliderValue", "Min", VarType::Double, "0"},
        {"SliderValue", "Max", VarType::Double, "100"},
        {"SliderValue", "TickFrequency", VarType::Double, "10"},
        {"SliderValue", "SmallChange", VarType::Double, "1"},
        {"SliderValue", "LargeChange", VarType::Double, "5"},
        {"DateValue", "Caption", VarType::String, "Enter Date"},
        {"DateValue", "Message", VarType::String, "Please Enter Date:"},
        {"TimeValue", "Caption", VarType::String, "Enter Time"},
        {"TimeValue", "Message", VarType::String, "Please Enter Time:"},
        {"ListValue", "Caption", VarType::String, "Select Item"},
        {"ListValue", "Message", VarType::String, "Please Select Item:"},
        {"ListValue", "List", VarType::String, ""},
        {"ComboValue", "Caption", VarType::String, "Select Item"},
        {"ComboEditValue", "Message", VarType::String, "Please Select Item:"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.className) + "." + k.member);
        // Each row gets its own object, so no row depends on another.
        const Variant v = create(k.className)->get(QString::fromLatin1(k.member));
        EXPECT_EQ(v.type(), k.type);
        EXPECT_EQ(CStr(v), QString::fromLatin1(k.text));
    }

    // The clock is read for Default, then for ReturnValue.
    const std::pair<const char *, bool> clocked[] = {
        {"DateValue", false}, {"TimeValue", false}, {"ListValue", true}, {"ComboValue", true}, {"ComboEditValue", true}};
    // The flag tells the classes that hold the moment as text from those that hold a Date.
    for (const auto &[className, asText] : clocked) {
        SCOPED_TRACE(className);
        // The creation is bracketed by two clock readings, because the exact second it falls in
        // can't be known beforehand.
        const double before = nowDays();
        ObjectRef o = create(className);
        const double after = nowDays();
        const Variant d = o->get(u"Default");
        const Variant r = o->get(u"ReturnValue");
        EXPECT_EQ(d.type(), asText ? VarType::String : VarType::Date);
        EXPECT_EQ(r.type(), d.type());
        // Together these demand before <= Default <= ReturnValue <= after. Equality would fail
        // whenever a second passes between two readings. The bounds include the day, so TimeValue
        // must carry the date too, not just a time of day.
        EXPECT_GE(CDate(d), before);
        EXPECT_LE(CDate(d), CDate(r));
        EXPECT_LE(CDate(r), after);
    }
}

// Default and SmallChange accept any of these values and always read back as a number. Digits
// count up to the first character that doesn't fit, blanks are skipped, and &H starts a
// hexadecimal number: &H1F is 1 * 16 + 15 = 31. True gives 0, as letters do.
TEST_F(ValueClasses, NumbersReadByTheLeadingNumberRule)
{
    struct Case {
        const char *name;
        Variant assigned;
        double read;
    };
    const Case cases[] = {
        {"12 then letters", S("12abc"), 12},
        {"letters alone", S("abc"), 0},
        {"True", Variant(true), 0},
        {"1 blank 5", S("1 5"), 15},
        {"hexadecimal", S("&H1F"), 31},
        {"a fraction", Variant(7.25), 7.25},
        {"Empty", Variant(), 0},
    };
    // Both objects serve all rows. That is harmless here, as each row assigns before it reads.
    ObjectRef range = create("RangeValue");
    ObjectRef slider = create("SliderValue");
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        range->let(u"Default", k.assigned);
        const Variant v = range->get(u"Default");
        EXPECT_EQ(v.type(), VarType::Double);
        EXPECT_EQ(v.doubleValue(), k.read);
        slider->let(u"SmallChange", k.assigned);
        EXPECT_EQ(CDbl(slider->get(u"SmallChange")), k.read);
    }
    // ReturnValue keeps what was assigned.
    range->let(u"ReturnValue", S("12abc"));
    // The same text that Default reads as 12 comes back whole and still as a String, so scripts
    // can store any result here.
    EXPECT_EQ(range->get(u"ReturnValue").type(), VarType::String);
    EXPECT_EQ(CStr(range->get(u"ReturnValue")), QStringLiteral("12abc"));
}

// Unlike the other numbers, TickFrequency is converted when it is assigned, so a bad value fails
// at once and the former value stays. It still reads back as a Double.
TEST_F(ValueClasses, TickFrequencyIsASixteenBitInteger)
{
    ObjectRef slider = create("SliderValue");
    struct Case {
        const char *name;
        Variant assigned;
        int error;
        double read;
    };
    // The rows run in order on one slider, and a failing row expects what the row before it left.
    // 40000 exceeds 32767 and gives error 6 (overflow), so the 4 from 3.5 remains; text without a
    // number gives 13 (type mismatch), and Null gives 94. Moving a row changes the expected
    // values.
    const Case cases[] = {
        {"2.5 to even", Variant(2.5), 0, 2},
        {"3.5 to even", Variant(3.5), 0, 4},
        {"beyond 16 bits", Variant(std::int32_t(40000)), 6, 4},
        {"no number", S("x"), 13, 4},
        {"a number as text", S("-32768"), 0, -32768},
        {"Null", Variant::null(), 94, -32768},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // An error of 0 means that the assignment went through.
        EXPECT_EQ(errorOf([&] { slider->let(u"TickFrequency", k.assigned); }), k.error);
        const Variant v = slider->get(u"TickFrequency");
        EXPECT_EQ(v.type(), VarType::Double);
        EXPECT_EQ(v.doubleValue(), k.read);
    }
}

TEST_F(ValueClasses, NullAndText)
{
    // Numbers keep Null and fail when read.
    ObjectRef range = create("RangeValue");
    // These assignments must succeed; the error 94 comes only with the reads below.
    range->let(u"Default", Variant::null());
    range->let(u"Max", Variant::null());
    EXPECT_EQ(errorOf([&] { range->get(u"Default"); }), 94);
    EXPECT_EQ(errorOf([&] { range->get(u"Max"); }), 94);
    range->let(u"ReturnValue", Variant::null());
    // ReturnValue has no number to produce, so it hands Null back without an error.
    EXPECT_TRUE(range->get(u"ReturnValue").isNull());

    // Texts refuse Null and keep their value.
    ObjectRef list = create("ListValue");
    // A number assigned to a text property has become a String by the time it is read.
    list->let(u"Default", Variant(std::int16_t(5)));
    EXPECT_EQ(list->get(u"Default").type(), VarType::String);
    EXPECT_EQ(CStr(list->get(u"Default")), QStringLiteral("5"));
    list->let(u"ReturnValue", Variant(true));
    EXPECT_EQ(CStr(list->get(u"ReturnValue")), QStringLiteral("True"));
    for (const char16_t *member : {u"Default", u"ReturnValue", u"Caption", u"List"}) {
        SCOPED_TRACE(QString::fromUtf16(member).toStdString());
        const QString before = CStr(list->get(member));
        // Here the assignment itself fails, in contrast to the numbers above, and the text read
        // beforehand must survive it.
        EXPECT_EQ(errorOf([&] { list->let(member, Variant::null()); }), 94);
        EXPECT_EQ(CStr(list->get(member)), before);
    }

    // Dates keep whatever was assigned.
    ObjectRef date = create("DateValue");
    date->let(u"Default", S("not a date"));
    // No conversion to a date takes place, neither on assignment nor on reading.
    EXPECT_EQ(CStr(date->get(u"Default")), QStringLiteral("not a date"));
}

TEST_F(ValueClasses, MemberIdentifiersAreTheContract)
{
    // Properties count down to 0x68030000 for the last; Execute has 0x6003 and their count.
    struct Case {
        const char *className;
        QStringList members;
    };
    // The order of the names matters: it fixes the identifiers. A member added at the end would
    // shift every property before it, and Execute as well.
    const QStringList pickers = {"Caption", "Message", "ReturnValue", "Default"};
    const QStringList items = {"Caption", "Message", "List", "ReturnValue", "Default"};
    const Case cases[] = {
        {"RangeValue", {"Caption", "Message", "ReturnValue", "Default", "Min", "Max"}},
        {"SliderValue", {"Caption", "Message", "ReturnValue", "Default", "Min", "Max", "TickFrequency",
                         "SmallChange", "LargeChange"}},
        {"DateValue", pickers},
        {"TimeValue", pickers},
        {"ListValue", items},
        {"ComboValue", items},
        {"ComboEditValue", items},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.className);
        ObjectRef o = create(k.className);
        EXPECT_EQ(o->className(), QString::fromLatin1(k.className));
        const int n = int(k.members.size());
        for (int i = 0; i < n; ++i) {
            // For RangeValue n is 6, so Caption has 0x68030005 and Max, the last, 0x68030000.
            EXPECT_EQ(o->memberId(k.members[i]), 0x68030000 + (n - 1 - i)) << k.members[i].toStdString();
            // Names are found whatever their case, with the same identifier.
            EXPECT_EQ(o->memberId(k.members[i].toUpper()), o->memberId(k.members[i]));
        }
        // With the six properties of RangeValue this is 0x60030006.
        EXPECT_EQ(o->memberId(u"execute"), 0x60030000 + n);
        // A name the class doesn't have yields the unknown identifier.
        EXPECT_EQ(o->memberId(u"Value"), DispIdUnknown);
    }
}
