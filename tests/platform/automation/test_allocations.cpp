// Numbers, Booleans, Empty and Null never touch the heap, and copies of strings and arrays
// share their data: the script engine converts and compares Variants on its hot path.
#include "platform/automation/Conversions.h"
#include "platform/automation/Operators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void *operator new(std::size_t size)
{
    ++allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

using namespace automation;

TEST(Allocations, NoneForNumbersBooleansEmptyAndNull)
{
    const Variant text(QStringLiteral("12.5"));
    const Variant array(VariantArray{3});
    const long before = allocations.load();
    Variant sum;
    for (int i = 0; i < 100; ++i) {
        Variant a{std::int16_t(i)};
        Variant b(2.5);
        Variant c = a;                              // copy
        sum = add(sum, multiply(c, b));             // arithmetic
        sum = add(sum, Variant(true));
        Variant n = add(Variant::null(), a);        // Null propagates
        (void)compare(a, b);
        (void)compare(Variant(), a);
        (void)equal(n, a);
        (void)CInt(b);
        (void)CBool(a);
        (void)CLng(integerDivide(Variant(7), a.isEmpty() ? Variant(1) : Variant(3)));
        (void)modulo(Variant(100), Variant(7));
        (void)logicalAnd(a, Variant(std::int16_t(3)));
        Variant t = text;                           // shared, not copied
        Variant arr = array;
        (void)CDbl(t);                              // text to number
        (void)compare(t, Variant(QStringLiteral("12.5")).isEmpty() ? t : text);
        (void)arr.arrayValue().value(1);            // reading does not detach
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(CDbl(sum), 0);
}
