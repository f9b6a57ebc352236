/*
 * Exposes the Convert and Interpret classes to scripts as automation objects. A script call
 * arrives as a list of Variants; a captureless lambda in the class's member table checks the
 * argument count, turns the Variants into byte strings, flags and integers, calls the C++ object
 * held inside the wrapper, and turns the result back into a Variant. Property puts change that
 * held object, so their values last from one call to the next on the same script object. Errors
 * leave as automation errors, except that optional flags and integers which fail to convert fall
 * back to false or 0. Registration at the end ties the program ids to factories that create the
 * wrappers.
 */
#include "dvConverter2/ConverterClasses.h"
#include "dvConverter2/Convert.h"
#include "dvConverter2/Interpret.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchClass.h"
#include "platform/automation/VariantArray.h"
#include "platform/automation/VariantRecord.h"

using namespace automation;

namespace dvConverter2 {

namespace {

// Text crosses into the library one byte per character and comes back the same way.
QByteArray toBytes(const QString &text)
{
    // Latin-1 covers only character codes 0 to 255. A character above that has no byte of its own
    // and does not survive the round trip through fromBytes.
    return text.toLatin1();
}

Variant fromBytes(const QByteArray &bytes)
{
    // Latin-1 maps each byte 0 to 255 to the character with the same code, so binary results, zero
    // bytes included, reach the script without loss.
    return Variant(QString::fromLatin1(bytes));
}

// Makes a short argument list look like one with omitted arguments: with two arguments, index 4
// gives the missing Variant. Callers can then test isMissing() without comparing against the size
// first.
const Variant &argAt(Arguments args, std::size_t i)
{
    // Static because the function returns a reference, which must still refer to a living object
    // after the return.
    static const Variant missing = Variant::missing();
    return i < args.size() ? args[i] : missing;
}

// Options that scripts pass as Variants. A string option counts only when a string is
// given; anything else leaves it empty.
QByteArray stringOption(Arguments args, std::size_t i)
{
    // No conversion is tried here, unlike dataArgument: the number 5 passed as a prefix gives an
    // empty prefix, not "5".
    const Variant &v = argAt(args, i);
    return v.isString() ? toBytes(v.stringValue()) : QByteArray();
}

// A flag option is true when it converts to True; false when it does not convert.
bool flagOption(Arguments args, std::size_t i)
{
    const Variant &v = argAt(args, i);
    // An omitted flag is answered here, without going through a conversion and its exception.
    if (v.isMissing())
        return false;
    try {
        // Only AutomationError is caught, so any other exception still leaves the function.
        return CBool(v);
    } catch (const AutomationError &) {
        return false;
    }
}

// Reads an optional 16-bit integer. An omitted value and one that CInt rejects both give 0, so the
// callee cannot tell either of them from an explicit 0.
qint16 int16Option(Arguments args, std::size_t i)
{
    const Variant &v = argAt(args, i);
    if (v.isMissing())
        return 0;
    try {
        return CInt(v);
    } catch (const AutomationError &) {
        return 0;
    }
}

// Reads the first argument, the data to convert, which is required. Unlike the option readers it
// lets conversion errors reach the script, and it accepts whatever CStr can turn into text, so the
// number 12 is processed as the two bytes "12".
QByteArray dataArgument(Arguments args)
{
    const Variant &v = argAt(args, 0);
    if (v.isMissing())
        raiseError(Errors::ArgumentNotOptional);
    return toBytes(CStr(v));
}

// Checks the upper limit only. Too few arguments are handled later: argAt reports them as missing,
// and the required ones then raise ArgumentNotOptional. The limit must equal the highest index a
// method reads plus one.
void checkCount(Arguments args, std::size_t most)
{
    if (args.size() > most)
        raiseError(Errors::WrongArgumentCount);
}

// A property put sets a flag only for True (-1); any other value clears it.
bool flagProperty(const Variant &v)
{
    // Putting 1 therefore clears the flag, because only -1 matches. A value that CLng rejects
    // raises its error to the script, where flagOption would quietly give false.
    return CLng(v) == -1;
}

// The order is a contract: recordsFrom and recordsTo address the fields by position, 0 for Format
// and 1 for CData. Reordering the names without changing both would mislabel the data.
const QStringList &recordFields()
{
    static const QStringList fields = {QStringLiteral("Format"), QStringLiteral("CData")};
    return fields;
}

// The records of a one-dimensional array of typCustomDataType; anything else is refused.
QList<typCustomDataType> recordsFrom(const Variant &v)
{
    // isArray() is tested first, so arrayValue() is asked for only when the Variant holds an
    // array. The cast is needed because 0x8000FFFF is above the largest int; it becomes a negative
    // error number.
    if (!v.isArray() || v.arrayValue().dimensions() != 1)
        throw AutomationError(int(0x8000FFFF), QStringLiteral("Catastrophic failure"));
    QList<typCustomDataType> records;
    records.reserve(v.arrayValue().size());
    for (const Variant &e : v.arrayValue()) {
        // One element that is not a record refuses the whole array; no partial list is returned.
        // The record's type name is not compared, since the fields are read by position.
        if (!e.isRecord())
            throw AutomationError(int(0x8000FFFF), QStringLiteral("Catastrophic failure"));
        const VariantRecord &r = e.recordValue();
        typCustomDataType t;
        // A Format that does not convert raises CInt's own error rather than the one used for a
        // wrong shape.
        t.Format = CInt(r.field(0));
        const Variant &text = r.field(1);
        // CData follows the rule of stringOption: text is taken as bytes, anything else counts as
        // empty.
        t.CData = text.isString() ? toBytes(text.stringValue()) : QByteArray();
        records.append(t);
    }
    return records;
}

// Builds a one-dimensional array of records from the whole table. That is a shape recordsFrom
// accepts, so a script can read the property, change entries and put the array back.
Variant recordsTo(const CustomTable &table)
{
    // 255 is the highest index, not the length: the array holds 256 elements, 0 to 255, which is
    // the range the loop fills.
    VariantArray array({255});
    for (int i = 0; i < 256; ++i) {
        // A new record is made in each pass, so one entry's fields never carry over to the next.
        VariantRecord r(QStringLiteral("typCustomDataType"), recordFields());
        r.setField(0, Variant(table[i].Format));
        r.setField(1, fromBytes(table[i].CData));
        array.at(i) = Variant(r);
    }
    return Variant(array);
}

// The script-visible wrapper around one Convert. Each wrapper has its own, so settings put on one
// script object do not affect another.
class ConvertObject : public DispatchClass<ConvertObject>
{
public:
    static const MemberTable<ConvertObject> &memberTable();
    Convert c;
};

// The script-visible wrapper around one Interpret. Its table offers a single method and no
// properties.
class InterpretObject : public DispatchClass<InterpretObject>
{
public:
    static const MemberTable<InterpretObject> &memberTable();
    Interpret i;
};

using Fn = Variant (*)(ConvertObject &, Arguments);

// A byte-string property: get gives the stored bytes as text, put stores the text.
#define BYTES_PROPERTY(NAME)                                                                     \
    .property(                                                                                  \
        QStringLiteral(#NAME),                                                                  \
        [](ConvertObject &o, Arguments args) {                                                  \
            checkCount(args, 0);                                                                \
            return fromBytes(o.c.NAME);                                                         \
        },                                                                                      \
        [](ConvertObject &o, Arguments args) {                                                  \
            checkCount(args, 1);                                                                \
            o.c.NAME = toBytes(CStr(args[0]));                                                  \
            return Variant();                                                                   \
        })
// A true/false property. NAME serves both as the script-visible name and as the C++ member, so
// renaming the member also renames the property for scripts. The put goes through flagProperty, so
// a failed conversion raises before the stored flag changes.
#define FLAG_PROPERTY(NAME)                                                                      \
    .property(                                                                                  \
        QStringLiteral(#NAME),                                                                  \
        [](ConvertObject &o, Arguments args) {                                                  \
            checkCount(args, 0);                                                                \
            return Variant(o.c.NAME);                                                           \
        },                                                                                      \
        [](ConvertObject &o, Arguments args) {                                                  \
            checkCount(args, 1);                                                                \
            o.c.NAME = flagProperty(args[0]);                                                   \
            return Variant();                                                                   \
        })

// Builds the table on first use and keeps it for all ConvertObject instances; the lambdas capture
// nothing and receive the object as a parameter. Each withDispId numbers the member added just
// before it. Clients may bind by that number instead of by name, so a new member needs an unused
// number and existing ones must keep theirs.
const MemberTable<ConvertObject> &ConvertObject::memberTable()
{
    static const MemberTable<ConvertObject> table =
        MemberTable<ConvertObject>(QStringLiteral("Convert"))
            .method(QStringLiteral("Ascii2Hex"),
                    [](ConvertObject &o, Arguments a) {
                        // Six is the data at index 0, three strings at 1 to 3 and two flags at 4
                        // and 5. A seventh argument raises WrongArgumentCount before any
                        // conversion is done.
                        checkCount(a, 6);
                        return fromBytes(o.c.Ascii2Hex(dataArgument(a), stringOption(a, 1),
                                                       stringOption(a, 2), stringOption(a, 3),
                                                       flagOption(a, 4), flagOption(a, 5)));
                    })
            .withDispId(1)
            .method(QStringLiteral("Ascii2Dec"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 5);
                        return fromBytes(o.c.Ascii2Dec(dataArgument(a), stringOption(a, 1),
                                                       stringOption(a, 2), stringOption(a, 3),
                                                       flagOption(a, 4)));
                    })
            .withDispId(2)
            .method(QStringLiteral("Ascii2Oct"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 5);
                        return fromBytes(o.c.Ascii2Oct(dataArgument(a), stringOption(a, 1),
                                                       stringOption(a, 2), stringOption(a, 3),
                                                       flagOption(a, 4)));
                    })
            .withDispId(3)
            .method(QStringLiteral("Ascii2Bin"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 6);
                        return fromBytes(o.c.Ascii2Bin(dataArgument(a), stringOption(a, 1),
                                                       stringOption(a, 2), stringOption(a, 3),
                                                       flagOption(a, 4), flagOption(a, 5)));
                    })
            .withDispId(4)
            .method(QStringLiteral("Ascii2AsciiCC"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 5);
                        return fromBytes(o.c.Ascii2AsciiCC(dataArgument(a), stringOption(a, 1),
                                                           stringOption(a, 2), stringOption(a, 3),
                                                           flagOption(a, 4)));
                    })
            .withDispId(5)
            .method(QStringLiteral("Ascii2HexCC"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 5);
                        return fromBytes(o.c.Ascii2HexCC(dataArgument(a), stringOption(a, 1),
                                                         stringOption(a, 2), stringOption(a, 3),
                                                         flagOption(a, 4)));
                    })
            .withDispId(6)
            .method(QStringLiteral("Ascii2AsciiHexMix"),
                    [](ConvertObject &o, Arguments a) {
                        // Two more strings than the simpler methods, at 4 and 5, move the flag to
                        // index 6.
                        checkCount(a, 7);
                        return fromBytes(o.c.Ascii2AsciiHexMix(
                            dataArgument(a), stringOption(a, 1), stringOption(a, 2),
                            stringOption(a, 3), stringOption(a, 4), stringOption(a, 5),
                            flagOption(a, 6)));
                    })
            .withDispId(7)
            .method(QStringLiteral("Ascii2AsciiHexMixCC"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 7);
                        return fromBytes(o.c.Ascii2AsciiHexMixCC(
                            dataArgument(a), stringOption(a, 1), stringOption(a, 2),
                            stringOption(a, 3), stringOption(a, 4), stringOption(a, 5),
                            flagOption(a, 6)));
                    })
            .withDispId(8)
            .method(QStringLiteral("Ascii2ByteAnalysis"),
                    [](ConvertObject &o, Arguments a) {
                        // Index 6 is the only integer option in the table; the strings at 8 and 9
                        // follow the flag at 7, so the positions do not group by type.
                        checkCount(a, 10);
                        return fromBytes(o.c.Ascii2ByteAnalysis(
                            dataArgument(a), stringOption(a, 1), stringOption(a, 2),
                            stringOption(a, 3), stringOption(a, 4), stringOption(a, 5),
                            int16Option(a, 6), flagOption(a, 7), stringOption(a, 8),
                            stringOption(a, 9)));
                    })
            .withDispId(9)
            .method(QStringLiteral("Ascii2ByteFormatString"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 3);
                        // The second argument is required here. This test also proves that it is
                        // present, which is what allows a[1] to be indexed directly below.
                        if (argAt(a, 1).isMissing())
                            raiseError(Errors::ArgumentNotOptional);
                        return fromBytes(o.c.Ascii2ByteFormatString(
                            dataArgument(a), toBytes(CStr(a[1])), flagOption(a, 2)));
                    })
            .withDispId(10)
            .method(QStringLiteral("Ascii2Custom"),
                    [](ConvertObject &o, Arguments a) {
                        // Seventeen is the data, the record array, thirteen strings at 2 to 14 and
                        // two flags at 15 and 16.
                        checkCount(a, 17);
                        if (argAt(a, 1).isMissing())
                            raiseError(Errors::ArgumentNotOptional);
                        // Three failures stay distinct for the script: an omitted array gives
                        // ArgumentNotOptional, a value that is not an array gives TypeMismatch,
                        // and an array of the wrong shape gives the error from recordsFrom.
                        if (!a[1].isArray())
                            raiseError(Errors::TypeMismatch);
                        // Runs before dataArgument, so a bad array is reported even when the data
                        // is missing too.
                        const QList<typCustomDataType> dt = recordsFrom(a[1]);
                        // The options come from this call's arguments alone. An omitted one is
                        // passed as empty or false and is not filled in here from the property of
                        // similar name.
                        CustomOptions opt;
                        opt.delimiter = stringOption(a, 2);
                        opt.decimalPrefix = stringOption(a, 3);
                        opt.decimalSuffix = stringOption(a, 4);
                        opt.hexPrefix = stringOption(a, 5);
                        opt.hexSuffix = stringOption(a, 6);
                        opt.octalPrefix = stringOption(a, 7);
                        opt.octalSuffix = stringOption(a, 8);
                        opt.binaryPrefix = stringOption(a, 9);
                        opt.binarySuffix = stringOption(a, 10);
                        opt.asciiPrefix = stringOption(a, 11);
                        opt.asciiSuffix = stringOption(a, 12);
                        opt.customPrefix = stringOption(a, 13);
                        opt.customSuffix = stringOption(a, 14);
                        opt.forceLeadingZeros = flagOption(a, 15);
                        opt.excludeAsciiLF = flagOption(a, 16);
                        return fromBytes(o.c.Ascii2Custom(dataArgument(a), dt, opt));
                    })
            .withDispId(11)
            BYTES_PROPERTY(DecimalPrefix).withDispId(12)
            BYTES_PROPERTY(DecimalSuffix).withDispId(13)
            BYTES_PROPERTY(HexPrefix).withDispId(14)
            BYTES_PROPERTY(HexSuffix).withDispId(15)
            BYTES_PROPERTY(OctalPrefix).withDispId(16)
            BYTES_PROPERTY(OctalSuffix).withDispId(17)
            BYTES_PROPERTY(BinaryPrefix).withDispId(18)
            BYTES_PROPERTY(BinarySuffix).withDispId(19)
            BYTES_PROPERTY(ASCIIPrefix).withDispId(20)
            BYTES_PROPERTY(ASCIISuffix).withDispId(21)
            BYTES_PROPERTY(CustomPrefix).withDispId(22)
            BYTES_PROPERTY(CustomSuffix).withDispId(23)
            .property(
                QStringLiteral("CustomDataType"),
                [](ConvertObject &o, Arguments a) {
                    checkCount(a, 0);
                    return recordsTo(o.c.customDataType());
                },
                [](ConvertObject &o, Arguments a) {
                    checkCount(a, 1);
                    // The whole array is converted before setCustomDataType is called, so a bad
                    // element raises an error and leaves the current table as it was.
                    o.c.setCustomDataType(recordsFrom(a[0]));
                    return Variant();
                })
            .withDispId(24)
            BYTES_PROPERTY(Delimiter).withDispId(25)
            FLAG_PROPERTY(ForceLeadingZeros).withDispId(26)
            FLAG_PROPERTY(ExcludeAsciiLF).withDispId(27)
            .property(
                QStringLiteral("TabSpaces"),
                [](ConvertObject &o, Arguments a) {
                    checkCount(a, 0);
                    // The cast fixes the result as a 16-bit integer, matching the CInt used by the
                    // put.
                    return Variant(std::int16_t(o.c.TabSpaces));
                },
                [](ConvertObject &o, Arguments a) {
                    checkCount(a, 1);
                    // If CInt raises, the assignment is not reached and the old value stays.
                    o.c.TabSpaces = CInt(a[0]);
                    return Variant();
                })
            .withDispId(28)
            FLAG_PROPERTY(ByteCounter).withDispId(29)
            BYTES_PROPERTY(ByteCounterPrefix).withDispId(30)
            BYTES_PROPERTY(ByteCounterSuffix).withDispId(31)
            BYTES_PROPERTY(Format).withDispId(32)
            FLAG_PROPERTY(IncludeCRforEachByte).withDispId(33)
            .method(QStringLiteral("Convert"),
                    [](ConvertObject &o, Arguments a) {
                        checkCount(a, 2);
                        // The conversion number is required. Apart from the data it is the only
                        // input taken from the call, so this method has no option arguments.
                        if (argAt(a, 1).isMissing())
                            raiseError(Errors::ArgumentNotOptional);
                        return fromBytes(o.c.convert(dataArgument(a), CLng(a[1])));
                    })
            .withDispId(34)
            BYTES_PROPERTY(ControlCodePrefix).withDispId(35)
            BYTES_PROPERTY(ControlCodeSuffix).withDispId(36)
            .property(
                QStringLiteral("GroupBytes"),
                [](ConvertObject &o, Arguments a) {
                    checkCount(a, 0);
                    return Variant(std::int16_t(o.c.groupBytes()));
                },
                [](ConvertObject &o, Arguments a) {
                    checkCount(a, 1);
                    // setGroupBytes decides which values are acceptable and returns false for the
                    // others; the script then gets InvalidProcedureCall instead of a silent
                    // refusal.
                    if (!o.c.setGroupBytes(CInt(a[0])))
                        raiseError(Errors::InvalidProcedureCall);
                    return Variant();
                })
            .withDispId(37);
    return table;
}

#undef BYTES_PROPERTY
#undef FLAG_PROPERTY

// Built once on first use, like the table for Convert. Its ids are counted separately, so 1 here
// does not clash with 1 there.
const MemberTable<InterpretObject> &InterpretObject::memberTable()
{
    static const MemberTable<InterpretObject> table =
        MemberTable<InterpretObject>(QStringLiteral("Interpret"))
            .method(QStringLiteral("InterpretMultiFormat"),
                    [](InterpretObject &o, Arguments a) {
                        checkCount(a, 2);
                        // Both arguments are required: this checks the second, and dataArgument
                        // checks the first.
                        if (argAt(a, 1).isMissing())
                            raiseError(Errors::ArgumentNotOptional);
                        return fromBytes(o.i.InterpretMultiFormat(dataArgument(a),
                                                                  toBytes(CStr(a[1]))));
                    })
            .withDispId(1);
    return table;
}

} // namespace

// Registers two names per class, one without and one with a version number. Both share a factory,
// so a script gets the same kind of object whichever it asks for.
void registerClasses(ClassRegistry &registry)
{
    // Runs once per created object and allocates a new wrapper, so state is never shared between
    // two creations.
    const auto convert = [] { return ObjectRef(new ConvertObject); };
    const auto interpret = [] { return ObjectRef(new InterpretObject); };
    registry.registerClass(QStringLiteral("DvConverter2.Convert"), convert);
    registry.registerClass(QStringLiteral("DvConverter2.Convert.1"), convert);
    registry.registerClass(QStringLiteral("DvConverter2.Interpret"), interpret);
    registry.registerClass(QStringLiteral("DvConverter2.Interpret.1"), interpret);
}

} // namespace dvConverter2

// Stands outside the namespace, which is why the call below is qualified. The macro's argument
// names the registry that the body passes on.
ZELMOR_AUTOMATION_CLASSES(registry)
{
    dvConverter2::registerClasses(registry);
}
