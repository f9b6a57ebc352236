/*
 * Exercises objects called by name, Variants that share data until written, arrays, records, and
 * the registry that creates objects from class names. Gauge supplies the object under test: its
 * member table maps names to C++ methods, and the dispatch layer converts arguments before a
 * method runs. Two pieces of state outlive a single test: the static count Gauge::terminated,
 * which must be reset before it is read, and the one ClassRegistry instance, whose manifest
 * directory the fixture clears after each of its tests.
 */
#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchClass.h"
#include "platform/automation/Enumerator.h"
#include "platform/automation/Operators.h"

#include <QFile>
#include <QTemporaryDir>

#include "tests/platform/automation/AutomationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace automation;
using namespace automation::test;

namespace {


// A class exposed through a member table; counts the objects that were finally released.
class Gauge : public DispatchClass<Gauge>
{
public:
    // Shared by all Gauge objects, so releases in other tests count as well.
    static inline int terminated = 0;

    // Built on the first call and then shared by all Gauges. Order matters in the chain:
    // withDispId applies to the member added just before it, which gives Describe the id 100.
    // Label has no setter and is therefore read-only. Level, as the default member, is what
    // conversions and operators read from a Gauge.
    static const MemberTable<Gauge> &memberTable()
    {
        static const MemberTable<Gauge> table = MemberTable<Gauge>(QStringLiteral("Gauge"))
            .property(QStringLiteral("Level"), &Gauge::level, &Gauge::setLevel)
            .property(QStringLiteral("Label"), &Gauge::label)
            .method(QStringLiteral("Raise"), &Gauge::raise)
            .method(QStringLiteral("Swap"), &Gauge::swap)
            .method(QStringLiteral("Describe"),
                    [](Gauge &g, Arguments args) -> Variant {
                        // Receives the raw argument list, so it accepts a varying number of
                        // arguments; two of them answer "gauge2".
                        return Variant(g.label() + QString::number(args.size()));
                    })
            .withDispId(100)
            .property(QStringLiteral("Item"), &Gauge::item)
            .defaultMember(QStringLiteral("Level"))
            .enumerable([](Gauge &) {
                return Enumerator::fromList({Variant(std::int16_t(1)), Variant(QStringLiteral("two"))});
            });
        return table;
    }

    std::int16_t level() const { return m_level; }
    void setLevel(std::int16_t level) { m_level = level; }
    QString label() const { return QStringLiteral("gauge"); }
    // Raise(by, [times]): a required typed argument and an optional one.
    std::int32_t raise(std::int16_t by, std::optional<std::int32_t> times)
    {
        // A missing times counts as 1: from level 8, Raise(2) gives 10, and Raise(1, 3) then gives
        // 13.
        m_level = std::int16_t(m_level + by * times.value_or(1));
        return m_level;
    }
    // The Variant references bind to the caller's argument slots, so the exchange is visible after
    // the call.
    void swap(Variant &a, Variant &b) { a.swap(b); }
    QString item(std::int32_t index) const { return QStringLiteral("item") + QString::number(index); }

protected:
    // A terminate handler that hands itself around, as "Me" in a script's handler.
    void lastReleased() noexcept override
    {
        ++terminated;
        // Takes a new reference while the last one is going away; dropping it again must not start
        // a second release, or terminated would count this object twice.
        Variant me(this);
        (void)CStr(me);
        // The reference has to go before finishRelease, otherwise me would still refer to the
        // object while its release is completed.
        me = Variant();
        finishRelease();
    }

private:
    std::int16_t m_level = 0;
};

} // namespace

TEST(DispatchObjects, MembersByNameWithoutRegardToCase)
{
    ObjectRef g = makeObject<Gauge>();
    g->let(u"LEVEL", Variant(QStringLiteral("7.5"))); // coerced by CInt: 8
    EXPECT_EQ(g->get(u"level"), Variant(std::int16_t(8)));
    EXPECT_EQ(g->call(u"raise", {Variant(2)}), Variant(std::int32_t(10)));
    EXPECT_EQ(g->call(u"Raise", {Variant(1), Variant(3)}), Variant(std::int32_t(13)));
    EXPECT_EQ(g->get(u"Item", {Variant(4)}), Variant(QStringLiteral("item4")));
    EXPECT_EQ(g->memberId(u"describe"), 100);
    EXPECT_EQ(g->call(u"Describe", {Variant(), Variant()}), Variant(QStringLiteral("gauge2")));
    EXPECT_EQ(Variant(g).typeName(), QStringLiteral("Gauge"));
    // The default member takes part in conversions and operators.
    EXPECT_EQ(CStr(Variant(g)), QStringLiteral("13"));
    // Level is an Integer, so 13 + 1 stays an Integer; a Long 14 would not match.
    EXPECT_EQ(add(Variant(g), Variant(std::int16_t(1))), Variant(std::int16_t(14)));
}

TEST(DispatchObjects, ByReferenceArgumentsComeBack)
{
    ObjectRef g = makeObject<Gauge>();
    std::vector<Variant> args{Variant(1), Variant(QStringLiteral("b"))};
    // Only the first slot is marked, yet both change below: Swap's reference parameters do the
    // writing, not the mark.
    args[0].setByRefArgument(true);
    g->call(u"Swap", Arguments(args));
    EXPECT_EQ(args[0], Variant(QStringLiteral("b")));
    EXPECT_EQ(args[1], Variant(1));
    // The mark stays with the argument slot, not with the value.
    EXPECT_TRUE(args[0].isByRefArgument());
    EXPECT_FALSE(args[1].isByRefArgument());
    // Copying a marked slot yields a plain value, so the mark can't leak into other variables.
    const Variant copy = args[0];
    EXPECT_FALSE(copy.isByRefArgument());
}

TEST(DispatchObjects, CallErrors)
{
    ObjectRef g = makeObject<Gauge>();
    EXPECT_EQ(errorOf([&] { g->call(u"Nope"); }), Errors::NotSupported);
    EXPECT_EQ(errorOf([&] { g->let(u"Label", Variant(1)); }), Errors::NotSupported); // read-only
    // Too few and too many arguments raise different errors, since times may be left out but by
    // may not.
    EXPECT_EQ(errorOf([&] { g->call(u"Raise"); }), Errors::ArgumentNotOptional);
    EXPECT_EQ(errorOf([&] { g->call(u"Raise", {Variant(1), Variant(2), Variant(3)}); }), Errors::WrongArgumentCount);
    EXPECT_EQ(errorOf([&] { g->call(u"Raise", {Variant(QStringLiteral("x"))}); }), Errors::TypeMismatch);
    EXPECT_EQ(errorOf([&] { g->let(u"Level", Variant(40000)); }), Errors::Overflow);
    EXPECT_EQ(errorOf([&] { g->let(u"Level", Variant::null()); }), Errors::InvalidUseOfNull);
    // Arguments are converted before setLevel or raise runs, so a refused value never reaches
    // m_level.
    EXPECT_EQ(g->get(u"Level"), Variant(std::int16_t(0))); // failed puts changed nothing
    EXPECT_EQ(errorOf([] { CStr(Variant::nothing()); }), Errors::ObjectVariableNotSet);
}

TEST(DispatchObjects, ReleasedWhenTheLastReferenceGoes)
{
    // Gauges released by earlier tests have already raised the count.
    Gauge::terminated = 0;
    {
        Variant a(makeObject<Gauge>());
        Variant b = a;
        EXPECT_TRUE(sameObject(a, b));
        // One reference each for a and b; reading through objectRef adds none.
        EXPECT_EQ(a.objectRef()->refCount(), 2);
        a = Variant();
        EXPECT_EQ(Gauge::terminated, 0);
        b = Variant::nothing();
        EXPECT_EQ(Gauge::terminated, 1);
    }
    // Both Variants were emptied before the scope closed, so their destruction releases nothing
    // more.
    EXPECT_EQ(Gauge::terminated, 1);
    // A number as operand is an error, not simply a different object.
    EXPECT_EQ(errorOf([] { sameObject(Variant(1), Variant::nothing()); }), Errors::ObjectRequired);
}

TEST(DispatchObjects, ForEach)
{
    std::vector<Variant> seen;
    Variant element;
    // The temporary Variant ends with this statement, so the enumerator itself must keep what it
    // needs to go on.
    auto e = Enumerator::forEach(Variant(makeObject<Gauge>()));
    while (e->next(element))
        seen.push_back(element);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], Variant(QStringLiteral("two")));

    e = Enumerator::forEach(Variant(VariantArray::fromList({Variant(1), Variant(2), Variant(3)})));
    int count = 0;
    while (e->next(element))
        ++count;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(errorOf([] { Enumerator::forEach(Variant(1)); }), Errors::NotACollection);
}

TEST(Variants, ValuesAreCopiedOnWrite)
{
    Variant a(QStringLiteral("abc"));
    Variant b = a;
    // constData leaves the sharing intact, whereas a non-const data() call would detach the string
    // and change the pointer being compared.
    EXPECT_EQ(a.stringValue().constData(), b.stringValue().constData()); // shared
    b.stringValue().append(u'd');
    EXPECT_EQ(a.stringValue(), QStringLiteral("abc"));

    Variant x(VariantArray{2});
    Variant y = x;
    // Writing through y detaches its array first, which is why x still holds Empty at index 1.
    y.arrayValue().at(1) = Variant(5);
    EXPECT_TRUE(x.arrayValue().at(1).isEmpty());
    EXPECT_EQ(y.arrayValue().at(1), Variant(5));
    // Stops the build if a new member makes Variant larger than 32 bytes.
    static_assert(sizeof(Variant) <= 32);
}

TEST(Variants, ArraysWithSeveralDimensionsAndReDim)
{
    // The list gives upper bounds, not sizes, and indexes start at 0. Dimension numbers passed to
    // upperBound and lowerBound start at 1.
    VariantArray a{2, 3}; // 3 x 4
    EXPECT_EQ(a.dimensions(), 2);
    EXPECT_EQ(a.upperBound(2), 3);
    EXPECT_EQ(a.lowerBound(1), 0);
    const std::int32_t at12[] = {1, 2};
    a.at(at12) = Variant(12);
    a.redim(std::vector<std::int32_t>{2, 5}, true); // last dimension grows, elements kept
    EXPECT_EQ(a.at(at12), Variant(12));
    // Bounds 2 and 5 make 3 * 6 = 18 elements.
    EXPECT_EQ(a.size(), 18);
    // When elements are kept, just the last dimension may change; here the first would go from 2
    // to 3.
    EXPECT_EQ(errorOf([&] { a.redim(std::vector<std::int32_t>{3, 5}, true); }), Errors::SubscriptOutOfRange);
    const std::int32_t outside[] = {3, 0};
    EXPECT_EQ(errorOf([&] { a.at(outside); }), Errors::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { a.at(0); }), Errors::SubscriptOutOfRange); // wrong number of indexes
    EXPECT_EQ(errorOf([&] { a.upperBound(3); }), Errors::SubscriptOutOfRange);
    // Without keeping elements, even the number of dimensions may change, and the new elements are
    // Empty.
    a.redim(std::vector<std::int32_t>{1}, false);
    EXPECT_TRUE(a.at(1).isEmpty());

    VariantArray fixed{1};
    fixed.setFixed(true);
    EXPECT_EQ(errorOf([&] { fixed.redim(std::vector<std::int32_t>{4}, true); }), Errors::ArrayFixedOrLocked);
    VariantArray dynamic;
    // An array that was never dimensioned has no bound to report, unlike the zero-length one made
    // below.
    EXPECT_EQ(errorOf([&] { dynamic.upperBound(); }), Errors::SubscriptOutOfRange);
    dynamic.redim(std::vector<std::int32_t>{-1}, true); // empty array: UBound -1
    EXPECT_EQ(dynamic.upperBound(), -1);
}

TEST(Variants, Records)
{
    VariantRecord r(QStringLiteral("typCustomDataType"), {QStringLiteral("Format"), QStringLiteral("CData")});
    // Field names ignore case, and numeric field indexes start at 0, so index 1 is CData.
    r.setField(u"format", Variant(std::int16_t(5)));
    VariantRecord copy = r;
    copy.setField(1, Variant(QStringLiteral("x")));
    EXPECT_TRUE(r.field(1).isEmpty());
    EXPECT_EQ(copy.field(u"CDATA"), Variant(QStringLiteral("x")));
    EXPECT_EQ(Variant(r).typeName(), QStringLiteral("typCustomDataType"));
    EXPECT_EQ(errorOf([&] { r.field(u"Other"); }), Errors::NotSupported);
}

class ClassRegistryTest : public ::testing::Test
{
protected:
    // The registry outlives the fixture, while dir is deleted with it; clearing the path keeps
    // later tests from searching a removed directory.
    void TearDown() override { ClassRegistry::instance().setManifestDirectory(QString()); }

    void writeManifest(const QByteArray &text)
    {
        QFile f(dir.filePath(QStringLiteral("test.classes")));
        // A failed ASSERT leaves just this helper, so the calling test would run on without a
        // manifest.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing flushes the text to disk before the registry is pointed at the directory.
        f.close();
        ClassRegistry::instance().setManifestDirectory(dir.path());
    }

    QTemporaryDir dir;
};

TEST_F(ClassRegistryTest, InProcessRegistration)
{
    ClassRegistry::instance().registerClass(QStringLiteral("Test.Gauge"), [] { return makeObject<Gauge>(); });
    ObjectRef g = CreateObject(QStringLiteral("test.GAUGE"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->className(), QStringLiteral("Gauge"));
    ClassRegistry::instance().unregisterClass(QStringLiteral("Test.Gauge"));
    // errorOf would give just the number, and the description is checked here too.
    try {
        CreateObject(QStringLiteral("Test.Gauge"));
        FAIL() << "created an unregistered class";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), Errors::CannotCreateObject);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("ActiveX component can't create object")));
    }
}

TEST_F(ClassRegistryTest, LibraryFoundThroughTheManifestAndCalledByName)
{
    // The manifest mixes a comment, a blank line and uneven spacing to show that the reader
    // accepts them. Missing has an entry whose library doesn't exist, and Unknown has no entry at
    // all; both end in the same error.
    writeManifest("# test classes\n\nAutomationTest.Accumulator   libautomation_test_classes.so\n"
                  "AutomationTest.Missing libno_such_library.so\n");
    ObjectRef acc = CreateObject(QStringLiteral("AutomationTest.Accumulator"));
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->get(u"name"), Variant(QStringLiteral("acc")));
    std::vector<Variant> args{Variant(std::int16_t(2)), Variant(QStringLiteral("1.5"))};
    // The text "1.5" is converted for the double parameter, total becomes 2 + 1.5 = 3.5, and the
    // answer 1 is the call count.
    EXPECT_EQ(acc->call(u"addinto", Arguments(args)), Variant(std::int32_t(1)));
    EXPECT_EQ(args[0], Variant(3.5)); // by reference
    EXPECT_EQ(errorOf([] { CreateObject(QStringLiteral("AutomationTest.Missing")); }), Errors::CannotCreateObject);
    EXPECT_EQ(errorOf([] { CreateObject(QStringLiteral("AutomationTest.Unknown")); }), Errors::CannotCreateObject);
}
