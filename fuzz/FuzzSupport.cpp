/*
 * Holds one process-wide state that the first call of initialize() builds and later calls reuse.
 * The scratch folder and prompt helpers call initialize() themselves, directly or through
 * scratchFolder(), so a target may use them in any order. Failures of the set-up, of a scratch
 * write or of a require() end in abort(), which a fuzzer records as a crash.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/ui/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

struct Process
{
    QTemporaryDir scratch;
    QApplication *app = nullptr;
    ui::ScriptedPrompts *prompts = nullptr;
};

Process *process = nullptr;

// The Process object is never deleted, so the destructor of QTemporaryDir does not run and this
// exit handler removes the folder instead. abort() skips exit handlers, so the folder stays behind
// after a failed require().
void removeScratch()
{
    if (process)
        process->scratch.remove();
}

} // namespace

void initialize()
{
    if (process)
        return;
    process = new Process;
    if (!process->scratch.isValid())
        std::abort();
    // The environment has to be complete before the QApplication below is built, since Qt chooses
    // its platform plugin in that constructor.
    const QByteArray root = process->scratch.path().toLocal8Bit();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZELMOR_DATA_DIR", root + "/data");
    qputenv("ZELMOR_CONFIG_DIR", root + "/config");
    qputenv("ZELMOR_STATE_DIR", root + "/state");
    qputenv("XDG_DATA_HOME", root + "/xdg-data");
    qputenv("XDG_CONFIG_HOME", root + "/xdg-config");
    qputenv("XDG_STATE_HOME", root + "/xdg-state");
    qputenv("XDG_CACHE_HOME", root + "/xdg-cache");
    qputenv("XDG_RUNTIME_DIR", root);
    // Classes that scripts create come from the program's own libraries only, never from
    // manifests that could load a library showing dialogs.
    qputenv("ZELMOR_SHARE_DIR", root + "/share");
    // QApplication keeps references to argc and argv, so they must outlive this function; hence
    // static.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    process->app = new QApplication(argc, argv);
    process->prompts = new ui::ScriptedPrompts;
    std::atexit(removeScratch);
}

QString scratchFolder()
{
    initialize();
    return process->scratch.path();
}

QString writeScratchFile(const QString &name, const QByteArray &data)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    // A short write counts as a failure too. Opening does not create folders, so a name such as
    // "store/registry.json" needs its folder made beforehand.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        std::abort();
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void clearScratch()
{
    QDir dir(scratchFolder());
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : dir.entryInfoList(filter)) {
        // A link to a folder is removed as a link; removing it recursively would empty its target,
        // which may lie outside the scratch folder.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

QByteArray withoutHeader(const QByteArray &document)
{
    const qsizetype start = document.indexOf("<header>");
    const qsizetype end = document.indexOf("</header>");
    // Also covers a missing end tag (-1) and one that precedes the start tag. For
    // "a<header>t</header>b" start is 1 and end 10, so the text resumes at 10 + 9 = 19 and "ab"
    // remains.
    if (start < 0 || end < start)
        return document;
    return document.left(start) + document.mid(end + int(sizeof("</header>") - 1));
}

void require(bool good, const char *what)
{
    if (good)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void forgetPrompts()
{
    initialize();
    process->prompts->clear();
}

} // namespace fuzz

// Leaks of the system's font configuration library (it keeps caches the first time a font
// is looked up) are not ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
