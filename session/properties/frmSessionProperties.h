#pragma once

#include "session/model/SessionRef.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The session property sheet. LoadSession fills it from a session object and shows it
// modal; saving writes the edited values back into the object and the object to its
// session file.
class frmSessionProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmSessionProperties(QWidget *parent = nullptr);

    // parentIDX: the document number of the session window the object belongs to, -1 for
    // none. Returns when the sheet closes.
    void LoadSession(clsSession &objS, qint32 parentIDX);

    // Set by a save that changed a setting the connection depends on; the caller reads it
    // after LoadSession returns. A new load clears it.
    bool ReconnectRequired = false;

    QLabel *lblSessionFile = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Runs in place of the modal show (tests): given the sheet, answers whether it was saved.
    static void setShowHook(std::function<bool(frmSessionProperties &)> hook);

private:
    clsSession *m_session = nullptr;
    qint32 m_parentIDX = -1;
};

// Opens the property sheet on the default session, which the sheet saves itself.
void EditDefaultSessionProperties();

// Lets the preferences dialog open the sheet on the default session.
void InstallSessionPropertiesServices();
