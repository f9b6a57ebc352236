/*
 * Runs the migration as a chain of event-loop turns over the kSteps table. showModal asks
 * Form_Load whether to go on; Form_Load prepares the target folders and starts a one-shot timer
 * that fires once the modal loop is running. startStep then sets the label and queues copyStep,
 * which copies one table row and queues the next startStep or, after the last row, finish.
 * CopyFolder and CopyFile record failures in m_notCopied, which Form_Load empties and finish reads
 * to choose between the marker and the warning.
 */
#include "shell/frmMigrate.h"

#include "platform/ui/ModalWait.h"
#include "platform/ui/WindowFit.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "platform/ui/Prompts.h"
#include "platform/files/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Zelmor Migration");

struct CopyStep {
    const char *label;
    const char *sourceName; // as version 2 wrote it
    const char *target;     // below the data folder
    bool folder;
};

// The order matters: a preferences.xml inside a CONFIG folder is copied by the first row, and one
// lying directly in a source replaces it in the last row. The upper end of the progress bar's
// range must equal the number of rows.
const CopyStep kSteps[] = {
    {"Migrating configuration files..", "CONFIG", "Config", true},
    {"Migrating session files..", "SESSIONS", "Sessions", true},
    {"Migrating script files..", "SCRIPTS", "Scripts", true},
    {"Migrating program preferences..", "preferences.xml", "Config/preferences.xml", false},
};

} // namespace

frmMigrate::frmMigrate(const QString &dataFolder, const QStringList &sources,
                       const QString &commandLine, QWidget *parent)
    : QDialog(parent)
    , m_dataFolder(dataFolder)
    , m_sources(sources)
    , m_commandLine(commandLine)
{
    setWindowTitle(QStringLiteral("Migrate Version 2 Settings & Data"));
    setModal(true);
    Frame1 = new QGroupBox(this);
    LBL = new QLabel(QStringLiteral("Preparing to migrate Version 2 data files"), Frame1);
    pb = new QProgressBar(Frame1);
    pb->setRange(0, 4);
    pb->setValue(0);
    auto *inner = new QVBoxLayout(Frame1);
    inner->addWidget(LBL);
    inner->addWidget(pb);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    pb->setMinimumWidth(ui::textColumns(*pb, 45));
    ui::fitWindowToLayout(*this);
    tmrStart = new QTimer(this);
    tmrStart->setInterval(500);
    tmrStart->setSingleShot(true);
    connect(tmrStart, &QTimer::timeout, this, &frmMigrate::tmrStart_Timer);
}

QString frmMigrate::markerPath() const
{
    return m_dataFolder + QStringLiteral("/Config/migrate.dat");
}

// Form_Load tests only whether this file exists, so the local date and time written into it are
// never parsed and their format is free to vary with the locale.
bool frmMigrate::WriteMarker(const QString &dataFolder)
{
    const QString config = dataFolder + QStringLiteral("/Config");
    if (!objFileIO.DirectoryExists(config))
        ProgramLocations::ensureDirectory(config);
    return objFileIO.FileSaveText(config + QStringLiteral("/migrate.dat"),
                                  QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

void frmMigrate::showModal()
{
    if (Form_Load())
        ui::execModal(*this);
}

// False means the dialog must not be shown: the timer has not been started and m_running is still
// false, so nothing would ever close it by itself.
bool frmMigrate::Form_Load()
{
    m_notCopied.clear();
    ProgramLocations::ensureDirectory(m_dataFolder);
    if (QFileInfo::exists(markerPath())) {
        // The whole command line has to equal "-auto" in this letter case; with anything added to
        // it the question below is asked.
        if (m_commandLine == QLatin1String("-auto"))
            return false;
        const int answer = ui::prompts().msgBox(
            QStringLiteral("Zelmor Version 2 settings and data files have been previsouly migrated to Version 3.\r\n"
                           "\r\n"
                           "Do you want to migrate them again?\r\n"
                           "\r\n"
                           "(This will overwrite any existing files that have been previsouly migrated)"),
            ui::vbQuestion | ui::vbYesNo, kTitle);
        if (answer != ui::vbYes)
            return false;
    }
    for (const char *folder : {"Config", "Sessions", "Scripts"})
        ProgramLocations::ensureDirectory(m_dataFolder + QLatin1Char('/') + QLatin1String(folder));
    // Set before the modal loop starts, so reject already ignores Escape during the half second
    // before the first step.
    m_running = true;
    tmrStart->start();
    return true;
}

void frmMigrate::reject()
{
    if (!m_running)
        QDialog::reject();
}

void frmMigrate::tmrStart_Timer()
{
    tmrStart->stop();
    startStep(0);
}

// The label is set in one turn and the copying queued for the next, because copyStep blocks this
// thread and the new text could not be painted meanwhile.
void frmMigrate::startStep(int step)
{
    LBL->setText(QLatin1String(kSteps[step].label));
    QTimer::singleShot(0, this, [this, step] { copyStep(step); });
}

void frmMigrate::copyStep(int step)
{
    const CopyStep &s = kSteps[step];
    const QString target = m_dataFolder + QLatin1Char('/') + QLatin1String(s.target);
    // Sources are taken in list order and write to the same target, so a file in a later source
    // replaces its namesake from an earlier one.
    for (const QString &source : m_sources) {
        for (const QString &found : entriesNamed(source, QLatin1String(s.sourceName))) {
            if (s.folder)
                CopyFolder(found, target);
            else
                CopyFile(found, target);
        }
    }
    // Steps count from 0 and the bar shows finished ones: after step 0 it stands at 1, after step
    // 3 at 4, its maximum.
    pb->setValue(step + 1);
    if (step + 1 < int(std::size(kSteps)))
        QTimer::singleShot(0, this, [this, step] { startStep(step + 1); });
    else
        QTimer::singleShot(0, this, &frmMigrate::finish);
}

// m_running stays true while the warning box is open, so the dialog cannot be dismissed underneath
// it. accept then ends the modal loop without passing through reject.
void frmMigrate::finish()
{
    if (m_notCopied.isEmpty()) {
        WriteMarker(m_dataFolder);
    } else {
        ui::prompts().msgBox(QStringLiteral("These version 2 files could not be copied:\r\n\r\n")
                                 + m_notCopied.join(QStringLiteral("\r\n"))
                                 + QStringLiteral("\r\n\r\nThe migration will be offered again at the next start."),
                             ui::vbExclamation, kTitle);
    }
    m_running = false;
    accept();
}

// Compares a listing itself because the file system may distinguish letter case. A folder holding
// both CONFIG and Config yields both, in name order, and copyStep copies both onto one target. A
// missing folder gives an empty list.
QStringList frmMigrate::entriesNamed(const QString &folder, const QString &name)
{
    QStringList found;
    const QDir dir(folder);
    if (!dir.exists())
        return found;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot,
                                              QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            found.append(dir.filePath(entry));
    }
    return found;
}

// Recurses depth first and goes on after a failure, so the result only reports whether everything
// was copied. The link test applies to entries below the source; a source that is itself a link to
// a folder is followed.
bool frmMigrate::CopyFolder(const QString &source, const QString &destination)
{
    const QFileInfo from(source);
    if (!from.isDir())
        return true;
    // Without the target folder nothing below can be written, so the source folder is listed once
    // instead of each file in it.
    if (!ProgramLocations::ensureDirectory(destination)) {
        m_notCopied.append(source);
        return false;
    }
    bool all = true;
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // A linked folder could lead back into the tree: not followed.
            if (entry.isSymLink()) {
                m_notCopied.append(entry.filePath());
                all = false;
            } else {
                // The call stands before "&& all" on purpose: the other way round, one earlier
                // failure would short-circuit the remaining copies.
                all = CopyFolder(entry.filePath(), target) && all;
            }
        } else {
            all = CopyFile(entry.filePath(), target) && all;
        }
    }
    return all;
}

// Anything that is not a regular file or a link to one counts as done and is not listed. Each
// failure adds the source path exactly once, at the end, whichever stage failed.
bool frmMigrate::CopyFile(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isFile())
        return true;
    QFile in(source);
    SaveFile out(destination);
    // The owner-only permissions are set before the first byte is written, and a failure to set
    // them fails the copy.
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)
        && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Reads in pieces so that a large file is not held in memory: 600 KiB takes reads of 256, 256
    // and 88 KiB. An empty piece before the end means a read error, and a short write also stops
    // the loop. An empty file skips the loop and is still committed.
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(256 * 1024);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    if (ok)
        ok = out.commit();
    else
        out.cancelWriting();
    if (!ok)
        m_notCopied.append(source);
    return ok;
}
