// The preferences file: read into the settings and a main window's bars as start-up does.
// A file read whole is written back, and what was written must read back to the same file.

#include "fuzz/FuzzSupport.h"

#include "foundation/ProgramLocations.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "preferences/cXMLSettings.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/frmMain.h"

#include <QDir>

#include <memory>

namespace {

// A main window as start-up leaves it before the preferences are read, with two modems.
std::unique_ptr<frmMain> freshWindow()
{
    objPreferences = clsProgramPreferences();
    auto window = std::make_unique<frmMain>();
    CommandTool *modems = window->abMenu()->tool(QStringLiteral("tbQuickConnect"), QStringLiteral("QCModemSelect"));
    modems->addItem(QStringLiteral("Modem A"), 1);
    modems->addItem(QStringLiteral("Modem B"), 2);
    return window;
}

// Reads path into fresh settings and writes them to out; the bytes written, or a null
// array when the read stopped early.
QByteArray readAndWrite(const QString &path, const QString &out)
{
    const std::unique_ptr<frmMain> window = freshWindow();
    cXMLSettings settings;
    settings.LoadXMLPreferences(path);
    if (!settings.lastReadComplete() || !settings.SaveXMLPreferences(out))
        return QByteArray();
    return fuzz::readFile(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::initialize();
    const QString root = fuzz::scratchFolder();
    ApplicationDataDirectory = root + QStringLiteral("/data");
    clsProgramPreferences::setProgramFolder(root + QStringLiteral("/program"));
    QDir().mkpath(ApplicationDataDirectory);

    const QString input = fuzz::writeScratchFile(QStringLiteral("preferences.xml"), fuzz::bytes(data, size));
    const QString out = root + QStringLiteral("/written.xml");
    const QByteArray first = readAndWrite(input, out);
    if (!first.isNull()) {
        const QString copy = fuzz::writeScratchFile(QStringLiteral("again.xml"), first);
        fuzz::require(fuzz::withoutHeader(readAndWrite(copy, out)) == fuzz::withoutHeader(first),
                      "a preferences file written from a read file does not read back the same");
    }
    objPreferences = clsProgramPreferences();
    fuzz::forgetPrompts();
    fuzz::clearScratch();
    return 0;
}
