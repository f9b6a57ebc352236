// Profile (INI) files: reads the keys the program reads, then writes, reads back and
// removes a section, checking that a write changes exactly the key written.

#include "fuzz/FuzzSupport.h"

#include "foundation/modINIFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::initialize();
    const QString file = fuzz::writeScratchFile(QStringLiteral("com.ini"), fuzz::bytes(data, size));
    const QString settings = QStringLiteral("Settings");
    const QString other = QStringLiteral("Modem1");
    const QString key = QStringLiteral("port.1.device");
    const QString otherKey = QStringLiteral("Init");
    const QString fallback = QStringLiteral("Error");

    // The results are dropped: these reads only take the raw input through the reader.
    for (int n = 1; n <= 4; ++n)
        INIReadKey(settings, QStringLiteral("port.%1.device").arg(n), file, fallback);
    // Baselines taken before anything is written. A key the input lacks gives "Error" here and
    // must still give "Error" afterwards, so a missing key is compared like any other.
    const QString untouched = INIReadKey(other, otherKey, file, fallback);
    const QString neighbour = INIReadKey(settings, QStringLiteral("port.2.device"), file, fallback);

    // Differs from the fallback, so a read that merely fell back cannot pass for a successful
    // write, nor a surviving key for a removed one.
    const QString value = QStringLiteral("/dev/fuzz");
    fuzz::require(INIWriteKey(settings, key, value, file) == 1, "INI file: a write failed");
    fuzz::require(INIReadKey(settings, key, file, fallback) == value,
                  "INI file: a written key reads back another value");
    fuzz::require(INIReadKey(other, otherKey, file, fallback) == untouched,
                  "INI file: a write changed another section");
    fuzz::require(INIReadKey(settings, QStringLiteral("port.2.device"), file, fallback) == neighbour,
                  "INI file: a write changed another key");

    // The port.2.device key is not compared after this, because it sits in the removed section;
    // only the key in the other section must survive.
    fuzz::require(INIDeleteSection(settings, file) == 1, "INI file: a removal failed");
    fuzz::require(INIReadKey(settings, key, file, fallback) == fallback,
                  "INI file: a removed section still reads");
    fuzz::require(INIReadKey(other, otherKey, file, fallback) == untouched,
                  "INI file: a removal changed another section");
    // Without this the written file would stay for the next input. A failed check aborts earlier
    // and leaves it in place.
    fuzz::clearScratch();
    return 0;
}
