/*
 * Moves one session file into another group. Initialize puts the file's name and present group
 * into the single dialog and starts a timer; its tick opens the modal loop, so the caller gets its
 * pointer back first. cmdOK_Click builds the new path, moves the file, and only after that
 * succeeds corrects the start-up list and rebuilds the manager's tree.
 */
#include "manager/frmMoveSession.h"

#include "documents/modAPI.h"
#include "foundation/clsFileIO.h"
#include "manager/frmManager.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>


namespace {

// Turns null by itself when the dialog is destroyed, so the next Initialize makes a new one.
QPointer<frmMoveSession> g_dialog;

} // namespace

frmMoveSession::frmMoveSession()
    : SessionDialog(QStringLiteral("Move Session"), QStringLiteral("Cancel"),
                    QStringLiteral("Saving Session . . . Please Wait . . ."))
    , lblName(new QLabel)
{
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Session Name:"), lblName);
    form->addRow(QStringLiteral("Select Folder:"), comboSessionFolder);
    body()->addLayout(form);
    connect(&tmrEnable, &QTimer::timeout, this, [this] { showModal(*this); });
}

frmMoveSession *frmMoveSession::instance()
{
    return g_dialog;
}

frmMoveSession *frmMoveSession::Initialize(const QString &sSesionFile)
{
    if (!g_dialog)
        g_dialog = new frmMoveSession;
    frmMoveSession *d = g_dialog;
    d->m_file = sSesionFile;
    // The file's group: its folder relative to the session folder.
    QString group = QFileInfo(sSesionFile).path();
    // With the session folder "/s", the file "/s/Routers/Core/a.ztf" gives "/Routers/Core" here
    // and "Routers/Core" after the slashes are stripped; a file directly in "/s" gives an empty
    // group.
    const QString dir = objPreferences.SessionDirectory;
    if (group.startsWith(dir))
        group.remove(0, dir.size());
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    d->fillGroups(group);
    d->lblName->setText(objFileIO.ExtractFileNameWOExtension(sSesionFile));
    d->tmrEnable.start();
    return d;
}

void frmMoveSession::cmdOK_Click()
{
    setSaving(true);
    QString target = objPreferences.SessionDirectory + QLatin1Char('/') + groupPart() + FileNameFromPath(m_file);
    // One pass is not enough for longer runs: "///" becomes "//" first and "/" on the next round.
    while (target.contains(QStringLiteral("//")))
        target.replace(QStringLiteral("//"), QStringLiteral("/"));
    // On failure the dialog stays open with m_file unchanged, so another group can be tried.
    if (!objFileIO.FileMove(m_file, target)) {
        setSaving(false);
        ui::prompts().msgBox(QStringLiteral("Error moving session file:\r\n\r\n"), ui::vbCritical);
        return;
    }
    // The start-up list follows the file.
    if (objPreferences.IsSessionLoadOnStartup(m_file))
        objPreferences.ReplaceSessionLoadOnStartup(m_file, target);
    if (frmManager *manager = frmManager::instance())
        manager->RefreshSessionManager();
    accept();
}
