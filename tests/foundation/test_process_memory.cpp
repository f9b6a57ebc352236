#include "foundation/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/mman.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The flags of the mapping that holds address, as /proc/self/smaps lists them, each between
// blanks ("" when no mapping holds it).
QByteArray mappingFlags(const void *address)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmFlags:")) {
            if (inside)
                return ' ' + line.mid(8).trimmed() + ' ';
            continue;
        }
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash) {
            bool ok1 = false, ok2 = false;
            const auto from = line.left(dash).toULongLong(&ok1, 16);
            const auto to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2)
                inside = at >= from && at < to;
        }
    }
    return {};
}

// Whether the kernel knows the advice at all (one built without large pages refuses it).
bool kernelTakesLargePageAdvice()
{
    const size_t size = 4u << 20;
    void *area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return false;
    const bool taken = madvise(area, size, MADV_HUGEPAGE) == 0;
    munmap(area, size);
    return taken;
}

} // namespace

// A large block of a C++ container is faulted in by large pages once the process asked for
// that; a small one is left as it is. The blocks hold what is written to them either way.
TEST(ProcessMemory, LargeContainerBlocksAskForLargePages)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps its own allocation functions";
#else
    foundation::prepareMemoryForBulkData();
    std::vector<char> large(48u << 20, 'x');
    auto small = std::make_unique<char[]>(4096);
    small[4095] = 'y';
    EXPECT_EQ(large.back(), 'x');
    EXPECT_EQ(small[4095], 'y');
    if (!kernelTakesLargePageAdvice())
        GTEST_SKIP() << "this kernel has no large pages";
    // The middle of the block lies on whole large pages.
    const QByteArray largeFlags = mappingFlags(large.data() + large.size() / 2);
    EXPECT_TRUE(largeFlags.contains(" hg ")) << largeFlags.constData();
    const QByteArray smallFlags = mappingFlags(small.get());
    EXPECT_FALSE(smallFlags.isEmpty());
    EXPECT_FALSE(smallFlags.contains(" hg ")) << smallFlags.constData();
#endif
}
