/*
 * Exercises an ordered collection of object references whose items can be reached by 1-based
 * position or by an optional key that ignores letter case. Small counting objects are added, then
 * read back through the enumerator to check order, and their live count shows when the collection
 * lets go of them. Failed calls are caught and reduced to an error number and source, so one
 * comparison covers both.
 */
#include "foundation/cCollectionEX.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/DispatchObject.h"

#include <gtest/gtest.h>

using automation::AutomationError;
using automation::ObjectRef;
using automation::Variant;

namespace {

// A plain object that counts how many of its kind are alive.
class Thing : public automation::DispatchObject
{
public:
    explicit Thing(int id) : id(id) { ++alive; }
    ~Thing() override { --alive; }
    QString className() const override { return QStringLiteral("Thing"); }
    automation::DispId memberId(QStringView) const override { return automation::DispIdUnknown; }
    Variant invoke(automation::DispId, int, automation::Arguments) override { return Variant(); }

    const int id;
    // Shared by the whole test program, so a test that relies on it must set it to zero first.
    static inline int alive = 0;
};

int idOf(const ObjectRef &ref)
{
    // The cast is unchecked; it holds because these tests put nothing but Thing objects into the
    // collection.
    return static_cast<Thing *>(ref.get())->id;
}

Variant key(const char *k)
{
    return Variant(QString::fromLatin1(k));
}

Variant pos(int p)
{
    return Variant(std::int32_t(p));
}

std::vector<int> ids(const cCollectionEX &c)
{
    std::vector<int> out;
    // Walks until next reports false, so an empty collection gives an empty vector.
    auto walker = c.NewEnum();
    Variant v;
    while (walker->next(v))
        out.push_back(idOf(v.objectRef()));
    return out;
}

// Runs f and gives the error number and source it raised (0 when none).
template <class F>
std::pair<int, QString> raised(F &&f)
{
    // Only AutomationError is turned into a result; another exception type passes through and
    // fails the test.
    try {
        f();
    } catch (const AutomationError &e) {
        return {e.number(), e.source()};
    }
    return {0, QString()};
}

} // namespace

TEST(CollectionEx, OrderBeforeAfterAndRemove)
{
    cCollectionEX c;
    for (int i = 1; i <= 3; ++i)
        c.Add(new Thing(i));
    EXPECT_EQ(ids(c), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(idOf(c.Item(pos(3))), 3);

    // The arguments after the item are key, Before and After. After position 1 puts 4 between 1
    // and 2.
    c.Add(new Thing(4), Variant::missing(), Variant::missing(), pos(1));
    EXPECT_EQ(ids(c), (std::vector<int>{1, 4, 2, 3}));
    c.Add(new Thing(5), key("five"), pos(1));
    EXPECT_EQ(ids(c), (std::vector<int>{5, 1, 4, 2, 3}));
    // "FIVE" finds the key "five" at position 1, so 6 lands second; Before alone would have put it
    // first.
    c.Add(new Thing(6), Variant::missing(), pos(1), key("FIVE")); // After wins
    EXPECT_EQ(ids(c), (std::vector<int>{5, 6, 1, 4, 2, 3}));
    EXPECT_EQ(idOf(c.Item(key("Five"))), 5);

    // Position 2 holds 6 at this point. Removing it leaves 5 in front, which then goes by key.
    c.Remove(pos(2));
    c.Remove(key("five"));
    EXPECT_EQ(ids(c), (std::vector<int>{1, 4, 2, 3}));
    EXPECT_EQ(c.Count(), 4);
}

TEST(CollectionEx, FailuresChangeNothingAndNameTheSource)
{
    cCollectionEX c;
    c.Add(new Thing(1), key("Key"));
    c.Add(new Thing(2));

    EXPECT_EQ(raised([&] { c.Add(new Thing(3), key("KEY")); }).first, cCollectionEX::DuplicateKey);
    EXPECT_EQ(raised([&] { c.Add(new Thing(3), Variant::missing(), key("none")); }).first, 5);
    // Two items are present, so position 3 is out of range and raises 9, while the unknown key
    // above raises 5.
    EXPECT_EQ(raised([&] { c.Add(new Thing(3), Variant::missing(), Variant::missing(), pos(3)); }).first, 9);
    EXPECT_EQ(c.Count(), 2);

    const std::pair<int, QString> outOfRange{9, QStringLiteral("CCollectionEx")};
    const std::pair<int, QString> noKey{5, QStringLiteral("CCollectionEx")};
    EXPECT_EQ(raised([&] { c.Item(pos(0)); }), outOfRange);
    EXPECT_EQ(raised([&] { c.Item(pos(3)); }), outOfRange);
    EXPECT_EQ(raised([&] { c.Item(key("other")); }), noKey);
    EXPECT_EQ(raised([&] { c.Remove(pos(0)); }), outOfRange);
    EXPECT_EQ(raised([&] { c.Remove(pos(3)); }), outOfRange);
    EXPECT_EQ(raised([&] { c.Remove(key("other")); }), noKey);
    EXPECT_EQ(c.Count(), 2);
}

TEST(CollectionEx, ClearReleasesEveryItemAndTheCollectionRefills)
{
    Thing::alive = 0;
    {
        cCollectionEX c;
        c.Clear();
        EXPECT_EQ(c.Count(), 0);
        c.Add(new Thing(1), key("a"));
        c.Add(new Thing(2));
        // The collection holds the only references, so the count follows its contents exactly.
        EXPECT_EQ(Thing::alive, 2);
        c.Clear();
        EXPECT_EQ(Thing::alive, 0);
        EXPECT_EQ(c.Count(), 0);
        c.Add(new Thing(3), key("a")); // the old key is free again
        EXPECT_EQ(idOf(c.Item(pos(1))), 3);
    }
    EXPECT_EQ(Thing::alive, 0); // destroying the collection releases its items
}
