// VBScript: compiles and runs any text as a session's script would, under a short time
// limit, without boxes and without the file system; then runs each procedure it defined
// and evaluates its last line as an expression. Output goes to a Print object.

#include "fuzz/FuzzSupport.h"

#include "platform/script/ScriptControl.h"
#include "tests/platform/script/PrintObject.h"

namespace {

constexpr int kTimeLimitMsecs = 250;
constexpr int kMostProcedures = 4;

script::ScriptControl &control()
{
    static script::ScriptControl *c = [] {
        fuzz::initialize();
        auto *made = new script::ScriptControl;
        made->setAllowUI(false);
        made->setUseSafeSubset(true);
        made->setTimeout(kTimeLimitMsecs);
        return made;
    }();
    return *c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    script::ScriptControl &c = control();
    c.reset();
    c.addObject(QStringLiteral("Out"), automation::ObjectRef(new PrintObject), true);

    const QString code = QString::fromLatin1(fuzz::bytes(data, size));
    c.addCode(code);
    int runs = 0;
    for (const script::ProcedureInfo &p : c.procedures()) {
        if (runs++ == kMostProcedures)
            break;
        QList<automation::Variant> args;
        for (int i = 0; i < p.argumentCount; ++i)
            args << automation::Variant(std::int32_t(i));
        c.run(p.name, args);
    }
    const qsizetype lastLine = code.lastIndexOf(QLatin1Char('\n'));
    c.eval(code.mid(lastLine + 1));
    c.reset();
    fuzz::clearScratch();
    return 0;
}
