/*
 * Builds the frame that the session dialogs share and turns a typed name and a chosen group into a
 * file path below the session folder. A derived dialog adds its controls to the body layout, fills
 * the groups and supplies cmdOK_Click. Keys are filtered while the user types, but confinedPath is
 * what decides whether the finished name is accepted. The group list and groupPart go together:
 * entry 0 stands for the session folder itself, and the others are paths relative to it.
 */
#include "manager/SessionDialog.h"

#include "documents/DocumentServices.h"
#include "foundation/modGeneric.h"
#include "manager/frmManager.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives setShowHook and showModal the same function object, made on first use. While it is empty,
// dialogs are shown in the normal way.
std::function<void(QDialog &)> &showHook()
{
    static std::function<void(QDialog &)> hook;
    return hook;
}

// The first character that would take a name out of its folder or hide it: a separator, a
// control character, or the "." of ".", ".." and a leading point.
QString leavingCharacter(const QString &name)
{
    // The first bad character from the left is reported, so "a/b\c" gives "/". A point counts only
    // at the start: "a.b" passes.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            return QString(c);
    }
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral(".");
    return QString();
}

} // namespace

SessionDialog::SessionDialog(const QString &title, const QString &cancelCaption, const QString &savingText)
    : QDialog(documentServices().mdiArea ? documentServices().mdiArea->window() : nullptr)
    , comboSessionFolder(new QComboBox)
    , cmdOK(new QPushButton(QStringLiteral("&OK")))
    , cmdCancel(new QPushButton(cancelCaption))
    , frameSaving(new QLabel(savingText, this))
    , m_body(new QVBoxLayout)
{
    // The dialog deletes itself when closed, so its pointer must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    // The body goes in before the buttons, so that controls added later still stand above them.
    layout->addLayout(m_body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    cmdOK->setDefault(true);
    // The panel is in no layout: it is a child laid over the others, and setSaving gives it its
    // size.
    frameSaving->setAlignment(Qt::AlignCenter);
    frameSaving->setAutoFillBackground(true);
    frameSaving->hide();
    tmrEnable.setInterval(200);
    tmrEnable.setSingleShot(true);
    // The call is resolved at the click, when the derived object is complete, so it reaches the
    // override.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SessionDialog::showModal(QDialog &dialog)
{
    if (showHook())
        showHook()(dialog);
    else
        ui::execModal(dialog);
}

void SessionDialog::setShowHook(std::function<void(QDialog &)> hook)
{
    showHook() = std::move(hook);
}

void SessionDialog::fillGroups(const QString &group)
{
    comboSessionFolder->clear();
    comboSessionFolder->addItem(QStringLiteral("[Sessions]"));
    comboSessionFolder->addItems(SessionGroups);
    comboSessionFolder->setCurrentIndex(0);
    if (!group.isEmpty()) {
        const int found = comboSessionFolder->findText(group, Qt::MatchExactly);
        // Entry 0 is "[Sessions]" and -1 means not found; both leave the selection on entry 0.
        if (found > 0)
            comboSessionFolder->setCurrentIndex(found);
    }
}

QString SessionDialog::groupPart() const
{
    if (comboSessionFolder->currentIndex() <= 0)
        return QString();
    return comboSessionFolder->currentText() + QLatin1Char('/');
}

void SessionDialog::setSaving(bool on)
{
    if (on) {
        // The size is taken each time the panel is shown, because no layout keeps it in step with
        // the dialog.
        frameSaving->setGeometry(rect());
        frameSaving->raise();
    }
    frameSaving->setVisible(on);
}

QLineEdit *SessionDialog::addNameAndFolder()
{
    m_nameBox = new QLineEdit;
    selectAllOnFocus(m_nameBox);
    m_body->addWidget(new QLabel(QStringLiteral("Please Enter Session Name:")));
    m_body->addWidget(m_nameBox);
    m_body->addWidget(new QLabel(QStringLiteral("Please Select Session Folder:")));
    m_body->addWidget(comboSessionFolder);
    return m_nameBox;
}

void SessionDialog::selectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(this);
}

QString SessionDialog::confinedPath(const QString &name, const QString &extension)
{
    const QString dir = QDir::cleanPath(objPreferences.SessionDirectory);
    QString bad = leavingCharacter(name);
    QString path = objPreferences.SessionDirectory + QLatin1Char('/') + groupPart() + name + extension;
    // Repeated because one pass over "///" still leaves "//". With the folder "/s/", the group
    // "work/" and the name "a", "/s//work/a.ztf" becomes "/s/work/a.ztf".
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    // The slash after dir matters: without it "/s2/a" would count as lying in "/s".
    if (bad.isEmpty() && !QDir::cleanPath(path).startsWith(dir + QLatin1Char('/')))
        bad = name.left(1);
    if (!bad.isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("Invalid Character:\r\n\r\n") + bad, ui::vbOKOnly);
        return QString();
    }
    return path;
}

QString SessionDialog::unusedName(const QString &name) const
{
    if (name.isEmpty())
        return name;
    const QString folder = objPreferences.SessionDirectory + QLatin1Char('/') + groupPart();
    const auto used = [&](const QString &candidate) {
        // Both kinds are tested because they show the same title: with "a.url" present, "a" is
        // taken for a terminal session too and becomes "a (2)".
        for (const char *extension : {".ztf", ".url"})
            if (QFileInfo::exists(folder + candidate + QLatin1String(extension)))
                return true;
        return false;
    };
    if (!used(name))
        return name;
    for (int n = 2; n < 10000; ++n) {
        const QString candidate = name + QStringLiteral(" (%1)").arg(n);
        if (!used(candidate))
            return candidate;
    }
    // With all numbers up to 9999 taken, the box starts empty.
    return QString();
}

void SessionDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_nameBox)
        m_nameBox->setFocus(Qt::OtherFocusReason);
}

bool SessionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Done after the current event, since the mouse press that gives the focus would otherwise
        // clear the selection again. With box as context, the call is dropped if the box is
        // destroyed first.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, [box] {
                box->home(false);
                box->end(true);
            });
    } else if (watched == m_nameBox && event->type() == QEvent::KeyPress) {
        // Only characters go through the name's filter: Enter, Esc and the editing keys keep
        // their work in the dialog.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && text.at(0).isPrint() && FilterNameKey(std::int16_t(text.at(0).unicode()), QString()) == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
