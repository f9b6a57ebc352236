/*
 * Drives the converter and interpreter objects by late binding: a class name makes an object, and
 * its members are reached by name with Variants in and out. A refused call surfaces as an
 * AutomationError, which errorOf() turns into a number to compare. The tests cover what this layer
 * adds to the conversions: how arguments of other types, missing arguments and record arrays are
 * read, and which error numbers a script gets. Each test makes its own object, so properties set
 * in one do not reach the next.
 */
#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"
#include "platform/automation/VariantArray.h"
#include "platform/automation/VariantRecord.h"

#include <gtest/gtest.h>

using namespace automation;

namespace {

Variant S(const char *text)
{
    return Variant(QString::fromLatin1(text));
}

// Created the way a script does: by class name, the library found through its manifest.
ObjectRef create(const char *progId)
{
    return CreateObject(QString::fromLatin1(progId));
}

// Returns 0 when f throws nothing, so a call that should fail and does not shows up as 0 against
// the expected number. Exceptions of other types pass through.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AutomationError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(ConverterByName, OptionsFollowTheVariantRules)
{
    ObjectRef c = create("DvConverter2.Convert");
    ASSERT_TRUE(c);
    struct Case {
        const char *name;
        std::initializer_list<Variant> args;
        const char *expected;
    };
    // The fifth argument forces leading zeros: 1 and the text True turn "D" into "0D", while text
    // that reads as no Boolean leaves the flag off. The raw "\r" after the digits is the line end
    // the engine repeats; the last row sets the sixth argument, so "\n" gives "A" with no line
    // end.
    const Case cases[] = {
        {"no options", {S("AB")}, "4142"},
        {"delimiter", {S("AB"), S(",")}, "41,42,"},
        {"numeric delimiter ignored", {S("AB"), Variant(std::int32_t(44))}, "4142"},
        {"flag as 1", {S("\r"), S(""), S(""), S(""), Variant(std::int32_t(1))}, "0D\r"},
        {"flag as unreadable text", {S("\r"), S(""), S(""), S(""), S("maybe")}, "D\r"},
        {"flag as text True", {S("\r"), S(""), S(""), S(""), S("True")}, "0D\r"},
        {"missing options", {S("\n"), Variant::missing(), Variant::missing(), Variant::missing(),
                             Variant::missing(), Variant(true)}, "A"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(CStr(c->call(u"Ascii2Hex", k.args)), QString::fromLatin1(k.expected)) << k.name;

    // Every byte value survives the trip as text.
    QString all;
    for (int i = 0; i < 256; ++i)
        all.append(QChar(i));
    const QString hex = CStr(c->call(u"ascii2hex", {Variant(all), S(" "), Variant::missing(),
                                                   Variant::missing(), Variant(true), Variant(true)}));
    EXPECT_TRUE(hex.startsWith("00 01 02")) << hex.left(20).toStdString();
    EXPECT_TRUE(hex.endsWith("FE FF ")) << hex.right(20).toStdString();
}

TEST(ConverterByName, PropertiesAndConvert)
{
    ObjectRef c = create("dvconverter2.convert.1");
    // As a property 1 reads back as False and -1 as True, unlike the method argument, where 1 sets
    // the flag.
    c->let(u"ForceLeadingZeros", Variant(std::int32_t(1)));
    EXPECT_EQ(c->get(u"ForceLeadingZeros").type(), VarType::Boolean);
    EXPECT_FALSE(CBool(c->get(u"ForceLeadingZeros")));
    c->let(u"ForceLeadingZeros", Variant(std::int32_t(-1)));
    EXPECT_EQ(CLng(c->get(u"ForceLeadingZeros")), -1);

    c->let(u"Delimiter", S(":"));
    c->let(u"HexPrefix", S("0x"));
    EXPECT_EQ(CStr(c->call(u"Convert", {S("A\x01"), Variant(std::int32_t(1))})), "0x41:0x01:");
    // Conversion 12 gives empty text rather than an error.
    EXPECT_EQ(CStr(c->call(u"Convert", {S("A"), Variant(std::int32_t(12))})), "");
    EXPECT_EQ(CStr(c->get(u"ControlCodePrefix")), "<");

    EXPECT_EQ(errorOf([&] { c->let(u"GroupBytes", Variant(std::int32_t(5))); }), 5);
    EXPECT_EQ(errorOf([&] { c->let(u"GroupBytes", Variant(std::int32_t(0))); }), 5);
    c->let(u"GroupBytes", Variant(std::int32_t(3)));
    EXPECT_EQ(CInt(c->get(u"GroupBytes")), 3);
    EXPECT_EQ(errorOf([&] { c->call(u"NoSuchMember"); }), 438);
}

TEST(ConverterByName, CustomDataTypeRecords)
{
    ObjectRef c = create("DvConverter2.Convert");
    VariantArray records({256}); // 257 elements: fills all 256 entries
    for (int i = 0; i < 257; ++i) {
        VariantRecord r(QStringLiteral("typCustomDataType"), {QStringLiteral("Format"),
                                                             QStringLiteral("CData")});
        // Entry 0x41 alone gets Format 5, which keeps its text; the others get Format 1, so their
        // CData reads back empty.
        r.setField(0, Variant(std::int16_t(i == 0x41 ? 5 : 1)));
        r.setField(1, S(i == 0x41 ? "[A]" : "unused"));
        records.at(i) = Variant(r);
    }
    c->set(u"CustomDataType", Variant(records));
    const Variant back = c->get(u"CustomDataType");
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(back.arrayValue().upperBound(), 255);
    EXPECT_EQ(CStr(back.arrayValue().at(0x41).recordValue().field(1)), "[A]");
    EXPECT_EQ(CStr(back.arrayValue().at(0x42).recordValue().field(1)), "");
    EXPECT_EQ(CInt(back.arrayValue().at(255).recordValue().field(0)), 1);

    c->let(u"Delimiter", S(" "));
    // "A" is written as its own text and "B", through Format 1, as hexadecimal 42. The array read
    // back also serves as an argument.
    EXPECT_EQ(CStr(c->call(u"Convert", {S("AB"), Variant(std::int32_t(11))})), "[A] 42 ");
    EXPECT_EQ(CStr(c->call(u"Ascii2Custom", {S("AB"), back, S(",")})), "[A],42,");
    EXPECT_NE(errorOf([&] { c->set(u"CustomDataType", S("not an array")); }), 0);
}

TEST(ConverterByName, InterpretAndUnknownClass)
{
    ObjectRef i = create("DvConverter2.Interpret");
    EXPECT_EQ(CStr(i->call(u"InterpretMultiFormat", {S("'Hi',13,0"), S(",")})), "Hi\r%NULL%");
    EXPECT_EQ(errorOf([] { create("DvConverter2.Nothing"); }), 429);
}
