#pragma once

#include "manager/SessionDialog.h"

class QLineEdit;

// "Add New Web Session": a web-link file (section InternetShortcut, key URL) in the chosen
// group, opened once written. One instance at a time; it deletes itself when closed.
class frmNewWebSession : public SessionDialog
{
    Q_OBJECT
public:
    // Makes (or remakes) the dialog: the group list with DefaultFolder selected when listed,
    // DefaultName (or a name not in use, SessionDialog::unusedName) in the name box, DefaultURL
    // (else "http://www.") in the link box.
    static frmNewWebSession *Initialize(const QString &DefaultFolder, const QString &DefaultName,
                                        const QString &DefaultURL);
    static frmNewWebSession *instance();

    QLineEdit *txtName = nullptr;
    QLineEdit *txtURL = nullptr;

    void cmdOK_Click() override;

private:
    frmNewWebSession();
};
