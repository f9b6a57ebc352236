/*
 * Asks for a user name and password and starts a new connection with them. The caller sets Session
 * and Link before showModal(); OK then stores the entries, raises the prompt count kept in the
 * login timer's tag and connects through the link. Connecting can outlast the window or this
 * dialog, so the OK path works on local handles and tests them again afterwards.
 */
#include "session/connection/frmSSHAuthentication.h"

#include "platform/automation/Conversions.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"
#include "platform/ui/ModalWait.h"
#include "session/core/SessionSteps.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

frmSSHAuthentication::frmSSHAuthentication(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("SSH Authentication"));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    lblUser = new QLabel(QStringLiteral("User/Login Name:"), this);
    txtLogonUserName = new QLineEdit(this);
    lblPassword = new QLabel(QStringLiteral("Password:"), this);
    txtLogonPassword = new QLineEdit(this);
    txtLogonPassword->setEchoMode(QLineEdit::Password);
    chkRemember = new QCheckBox(QStringLiteral("Remember User Credentials"), this);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // Makes Enter in either text box act as OK.
    cmdOK->setDefault(true);
    auto *layout = new QGridLayout(this);
    layout->addWidget(lblUser, 0, 0);
    layout->addWidget(txtLogonUserName, 0, 1);
    layout->addWidget(lblPassword, 1, 0);
    layout->addWidget(txtLogonPassword, 1, 1);
    layout->addWidget(chkRemember, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // eventFilter() sees the focus events of the boxes only through these two registrations.
    txtLogonUserName->installEventFilter(this);
    txtLogonPassword->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmSSHAuthentication::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSSHAuthentication::cmdCancel_Click);
}

void frmSSHAuthentication::showModal()
{
    ui::execModal(*this);
}

bool frmSSHAuthentication::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a box selects its whole text (after the click that placed the caret).
    if (event->type() == QEvent::FocusIn) {
        // The box is the timer's context object, so the call is dropped if the box is destroyed
        // first. The event itself is passed on, not consumed.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void frmSSHAuthentication::cmdOK_Click()
{
    // The dialog may be destroyed while the connect runs, and its members with it; the guarded
    // pointer and the copied handles stay usable.
    const QPointer<QDialog> self(this);
    const SessionHandle w = Session;
    const SessionPortHandle<LinkPort> link = Link;
    // With the window closed or no session in it, nothing is stored or connected and the dialog
    // just closes.
    if (w && w->session()) {
        clsSession &s = *w->session();
        SessionWindowState &st = w->stateForWrite();
        // Remembered entries go into the session together with the method that uses its stored
        // password. Otherwise the method is set to lmDisabled and the entries stay in the window's
        // state, leaving the session's own name and password as they were.
        if (chkRemember->isChecked()) {
            s.SSHAuthenticationMethod = lmPasswordAtConnection;
            s.sPassword = txtLogonPassword->text();
            s.sUsername = txtLogonUserName->text();
        } else {
            s.SSHAuthenticationMethod = lmDisabled;
            st.TempUsername = txtLogonUserName->text();
            st.TempPassword = txtLogonPassword->text();
        }
        clsTimer &prompt = w->timers().tmrPromptLogin;
        // The count is kept as text in the timer's tag: "2" is read as 2 and written back as "3".
        const int count = int(automation::leadingNumber(automation::CStr(prompt.Tag())));
        prompt.setTag(automation::Variant(QString::number(count + 1)));
        // The connect's own refresh keeps the count; its refusal arrives later by event.
        st.bLoginPromptConnect = true;
        sessionStep(*this, [&] {
            if (link)
                link->CONNECTION_STATE(1);
        });
        // The window may have closed during the connect, so the handle is tested again and the
        // state fetched anew; st could refer to something already gone.
        if (w)
            w->stateForWrite().bLoginPromptConnect = false;
    }
    if (self)
        accept();
}

void frmSSHAuthentication::cmdCancel_Click()
{
    // Nothing is stored, the count stays as it is and no connect is started.
    reject();
}
