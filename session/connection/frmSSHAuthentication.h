#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "SSH Authentication": asks for the user name and password after a server refused the
// login, keeps them in the session (remembered) or in the window alone, counts the prompt
// and connects again. Made for each use and shown modally.
class frmSSHAuthentication : public QDialog
{
    Q_OBJECT
public:
    explicit frmSSHAuthentication(QWidget *parent = nullptr);

    // Shows the dialog modally.
    void showModal();

    // The window served and its link; a window closed meanwhile gets nothing.
    SessionHandle Session;
    SessionPortHandle<LinkPort> Link;

    QLabel *lblUser = nullptr;
    QLineEdit *txtLogonUserName = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *txtLogonPassword = nullptr;
    QCheckBox *chkRemember = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
