#pragma once

#include "manager/SessionDialog.h"
#include "model/SessionRef.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;

// "Add New Terminal Session": a session file made from the default session in the chosen
// group, then its property sheet. One instance at a time; it deletes itself when closed.
class frmNewSession : public SessionDialog
{
    Q_OBJECT
public:
    // Makes (or remakes) the dialog: the session from the default session, method (0 or
    // more) with its default port, the group list with DefaultFolder selected when listed,
    // DefaultName in the name box, or a name not in use when a session of the group has it
    // (SessionDialog::unusedName). The caller shows it modally.
    static frmNewSession *Initialize(const QString &DefaultFolder, const QString &DefaultName, qint32 method);
    // The dialog while it exists.
    static frmNewSession *instance();

    QLineEdit *txtName = nullptr;
    QRadioButton *optEmulation[4] = {};
    SessionRef session() const { return m_session; }

    void cmdOK_Click() override;

private:
    frmNewSession();
    SessionRef m_session;
};
