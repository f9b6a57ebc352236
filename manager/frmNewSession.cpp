/*
 * Creates a terminal session file from the default session and then offers its property sheet.
 * Initialize prepares a fresh session and the name and group boxes; cmdOK_Click adds the chosen
 * emulation, path, group and name, writes the file and rebuilds the manager's tree. Each early
 * return in cmdOK_Click leaves the dialog open with its entries, so the user can correct them and
 * try again.
 */
#include "manager/frmNewSession.h"

#include "documents/modConnectionMethods.h"
#include "foundation/clsFileIO.h"
#include "manager/frmManager.h"
#include "platform/ui/Prompts.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "session/properties/frmSessionProperties.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QPointer<frmNewSession> g_dialog;

// The position in kEmulations is itself stored as TerminalEmulation and the tag as TerminalType,
// so the order matters: the third entry gives 2 and "linux".
struct Emulation {
    const char *caption;
    const char *tag;
};
const Emulation kEmulations[] = {{"No Terminal Emulation", "none"},
                                 {"VT100 Terminal Emulation", "vt100"},
                                 {"Linux Terminal Emulation", "linux"},
                                 {"ANSI Terminal Emulation", "ansi"}};

} // namespace

frmNewSession::frmNewSession()
    : SessionDialog(QStringLiteral("Add New Terminal Session"), QStringLiteral("&Cancel"),
                    QStringLiteral("Creating Session . . . Please Wait . . ."))
{
    txtName = addNameAndFolder();
    body()->addWidget(new QLabel(QStringLiteral("Does this connection session require a Terminal Emulation Protocol?")));
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        optEmulation[i] = new QRadioButton(QString::fromLatin1(kEmulations[i].caption));
        group->addButton(optEmulation[i], i);
        body()->addWidget(optEmulation[i]);
    }
    optEmulation[0]->setChecked(true);
}

frmNewSession *frmNewSession::instance()
{
    return g_dialog;
}

frmNewSession *frmNewSession::Initialize(const QString &DefaultFolder, const QString &DefaultName, qint32 method)
{
    if (!g_dialog)
        g_dialog = new frmNewSession;
    frmNewSession *d = g_dialog;
    // A new session object for each call keeps settings of an earlier use of the dialog out of
    // this one.
    d->m_session = SessionRef::create();
    LoadDefaultSession(d->m_session);
    // A negative method keeps the method and port that the default session brought.
    if (method >= 0) {
        d->m_session->ConnectionMethod = qint16(method);
        d->m_session->lPort = DefaultPortForMethod(method);
    }
    // The group must be selected before unusedName runs, because the name is checked against the
    // sessions of that group.
    d->fillGroups(DefaultFolder);
    d->txtName->setText(d->unusedName(DefaultName));
    d->tmrEnable.start();
    return d;
}

void frmNewSession::cmdOK_Click()
{
    if (txtName->text().trimmed().isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("Session Name Missing!"), ui::vbExclamation);
        txtName->setFocus();
        return;
    }
    QString path;
    try {
        // Stays 0, no emulation, unless a later button is checked; TerminalActive follows from it.
        int index = 0;
        for (int i = 0; i < 4; ++i)
            if (optEmulation[i]->isChecked())
                index = i;
        m_session->TerminalEmulation = qint16(index);
        m_session->TerminalType = QString::fromLatin1(kEmulations[index].tag);
        m_session->TerminalActive = index > 0;
        // An empty path ends the attempt before setSaving(true), so there is no saving state to
        // take back.
        path = confinedPath(txtName->text(), QStringLiteral(".ztf"));
        if (path.isEmpty())
            return;
        setSaving(true);
        if (objFileIO.FileExists(path)
            && ui::prompts().msgBox(QStringLiteral("This session already exists.\r\nDo you want to overwrite the existing session"),
                                    ui::vbYesNo, QStringLiteral("Save Session"))
                   == ui::vbNo) {
            setSaving(false);
            return;
        }
        m_session->sSessionFile = path;
        m_session->sSessionPath = objFileIO.ExtractDirectoryPath(path);
        m_session->sSessionGroup = objFileIO.ExtractDirectoryName(path);
        m_session->sSessionName = txtName->text();
        WriteSessionFile(*m_session);
        if (frmManager *manager = frmManager::instance())
            manager->RefreshSessionManager();
    } catch (const std::exception &) {
        setSaving(false);
        ui::prompts().msgBox(QStringLiteral("Error saving session."), ui::vbCritical);
        return;
    }
    // Read before accept(), since the dialog deletes itself once closed and the property sheet
    // still needs an owner window.
    QWidget *owner = parentWidget();
    accept();
    if (objFileIO.FileExists(path) && SessionProperties().EditSession(path)) {
        SessionProperties().Show(owner);
        // The sheet may have changed the file: the tree shows what it holds now.
        if (frmManager *manager = frmManager::instance())
            manager->RefreshSessionManager();
    }
}
