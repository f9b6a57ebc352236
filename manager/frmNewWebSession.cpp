/*
 * Writes a web link file into a chosen group and opens it. Initialize fills the single dialog with
 * a group, an unused name and a starting link, and cmdOK_Click checks the entries, asks before
 * replacing a file, saves, rebuilds the manager's tree, closes and opens the link. The dialog
 * closes only after a successful save; every refusal or failure before that keeps it open with
 * what was typed.
 */
#include "manager/frmNewWebSession.h"

#include "documents/modOpen.h"
#include "foundation/clsFileIO.h"
#include "manager/frmManager.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Becomes null when the dialog deletes itself, which lets instance() answer null and Initialize
// start afresh.
QPointer<frmNewWebSession> g_dialog;

} // namespace

frmNewWebSession::frmNewWebSession()
    : SessionDialog(QStringLiteral("Add New Web Session"), QStringLiteral("Cancel"),
                    QStringLiteral("Saving Session . . . Please Wait . . ."))
{
    txtName = addNameAndFolder();
    body()->addWidget(new QLabel(QStringLiteral("Please Enter Web Site URL:")));
    txtURL = new QLineEdit;
    selectAllOnFocus(txtURL);
    body()->addWidget(txtURL);
    // Its callers have shown it already: the timer only turns itself off.
}

frmNewWebSession *frmNewWebSession::instance()
{
    return g_dialog;
}

frmNewWebSession *frmNewWebSession::Initialize(const QString &DefaultFolder, const QString &DefaultName,
                                               const QString &DefaultURL)
{
    if (!g_dialog)
        g_dialog = new frmNewWebSession;
    frmNewWebSession *d = g_dialog;
    // Comes before unusedName, which looks for the name in the selected group.
    d->fillGroups(DefaultFolder);
    d->txtName->setText(d->unusedName(DefaultName));
    d->txtURL->setText(DefaultURL.isEmpty() ? QStringLiteral("http://www.") : DefaultURL);
    d->tmrEnable.start();
    return d;
}

void frmNewWebSession::cmdOK_Click()
{
    if (txtName->text().trimmed().isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("Session Name Missing!"), ui::vbExclamation);
        txtName->setFocus();
        return;
    }
    if (txtURL->text().trimmed().isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("URL/Link Missing!"), ui::vbExclamation);
        txtURL->setFocus();
        return;
    }
    // The name decides the file, so this is settled before the saving state is switched on; an
    // empty path simply returns to the dialog.
    const QString path = confinedPath(txtName->text(), QStringLiteral(".url"));
    if (path.isEmpty())
        return;
    setSaving(true);
    if (objFileIO.FileExists(path)
        && ui::prompts().msgBox(
               QStringLiteral("This web session already exists.\r\nDo you want to overwrite the existing web session"),
               ui::vbYesNo, QStringLiteral("Save Web Session"))
               == ui::vbNo) {
        setSaving(false);
        return;
    }
    // The link is stored without surrounding blanks, the same form the check for an empty link
    // used.
    if (!objFileIO.SaveWebLink(path, txtURL->text().trimmed())) {
        setSaving(false);
        ui::prompts().msgBox(QStringLiteral("Error saving web session."), ui::vbCritical);
        return;
    }
    if (frmManager *manager = frmManager::instance())
        manager->RefreshSessionManager();
    accept();
    // Uses only the local path, as the dialog has already been accepted and may not outlast this
    // call for long.
    OpenDocumentFile(path);
}
