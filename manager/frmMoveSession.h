#pragma once

#include "manager/SessionDialog.h"

class QLabel;

// "Move Session": moves a session file into another group; it shows itself modally when
// its timer fires. One instance at a time; it deletes itself when closed.
class frmMoveSession : public SessionDialog
{
    Q_OBJECT
public:
    // Makes (or remakes) the dialog for the session file sSesionFile: its current group
    // selected, its name shown.
    static frmMoveSession *Initialize(const QString &sSesionFile);
    static frmMoveSession *instance();

    QLabel *lblName = nullptr;
    QString sessionFile() const { return m_file; }

    void cmdOK_Click() override;

private:
    frmMoveSession();
    QString m_file;
};
