// Session files: the full reader and the connection-only reader take any bytes; a file
// that reads is written back, and what was written must read back to the same file.

#include "fuzz/FuzzSupport.h"

#include "foundation/CredentialPassPhrases.h"
#include "model/SessionRef.h"
#include "model/modSessionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzz::initialize();
        // The default pass phrases, without reading the settings store for every input.
        CredentialPassPhrases::setSource([](const QString &, const QString &d) { return d; });
        return true;
    }();
    (void)ready;

    const QString input = fuzz::writeScratchFile(QStringLiteral("input.ztf"), fuzz::bytes(data, size));
    SessionRef connection = SessionRef::create();
    LoadSessionConnection(*connection, input);

    SessionRef session = SessionRef::create();
    if (ReadSessionFile(*session, input)) {
        const QString out = fuzz::scratchFolder() + QStringLiteral("/output.ztf");
        session->sSessionFile = out;
        if (WriteSessionFile(*session)) {
            const QByteArray first = fuzz::readFile(out);
            SessionRef again = SessionRef::create();
            fuzz::require(ReadSessionFile(*again, out) && WriteSessionFile(*again)
                              && fuzz::withoutHeader(fuzz::readFile(out)) == fuzz::withoutHeader(first),
                          "a session file written from a read file does not read back the same");
        }
    }
    fuzz::forgetPrompts();
    fuzz::clearScratch();
    return 0;
}
