// Profile (INI) files: reads the keys the program reads, then writes, reads back and
// removes a section, checking that a write changes exactly the key written.

#include "fuzz/FuzzSupport.h"

#include "foundation/modINIFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool good, const char *what)
{
    if (!good) {
        std::fprintf(stderr, "INI file: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::initialize();
    const QString file = fuzz::writeScratchFile(QStringLiteral("com.ini"), fuzz::bytes(data, size));
    const QString settings = QStringLiteral("Settings");
    const QString other = QStringLiteral("Modem1");
    const QString key = QStringLiteral("port.1.device");
    const QString otherKey = QStringLiteral("Init");
    const QString fallback = QStringLiteral("Error");

    for (int n = 1; n <= 4; ++n)
        INIReadKey(settings, QStringLiteral("port.%1.device").arg(n), file, fallback);
    const QString untouched = INIReadKey(other, otherKey, file, fallback);
    const QString neighbour = INIReadKey(settings, QStringLiteral("port.2.device"), file, fallback);

    const QString value = QStringLiteral("/dev/fuzz");
    check(INIWriteKey(settings, key, value, file) == 1, "a write failed");
    check(INIReadKey(settings, key, file, fallback) == value, "a written key reads back another value");
    check(INIReadKey(other, otherKey, file, fallback) == untouched, "a write changed another section");
    check(INIReadKey(settings, QStringLiteral("port.2.device"), file, fallback) == neighbour,
          "a write changed another key");

    check(INIDeleteSection(settings, file) == 1, "a removal failed");
    check(INIReadKey(settings, key, file, fallback) == fallback, "a removed section still reads");
    check(INIReadKey(other, otherKey, file, fallback) == untouched, "a removal changed another section");
    fuzz::clearScratch();
    return 0;
}
