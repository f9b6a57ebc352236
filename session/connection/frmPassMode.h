#pragma once

#include "model/SessionRef.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The pass-through settings of one session window: its own port shown, the second port's
// settings and the identification prefixes edited, and pass mode switched on or off for
// that window. Modal; the close box changes nothing.
class frmPassMode : public QDialog
{
    Q_OBJECT
public:
    explicit frmPassMode(QWidget *parent = nullptr);
    ~frmPassMode() override;

    // Loads the dialog for a session and the DocumentID of its window. A session whose pass
    // port was never set takes first values at once.
    void OpenPassMode(const SessionRef &session, qint32 documentIndex);

    void cmdEnable_Click();
    void cmdDisable_Click();

    // The controls, for the window's tests.
    std::array<QLabel *, 6> lblInput{};
    QComboBox *cboPort = nullptr;
    QComboBox *cboBaud = nullptr;
    QComboBox *cboParity = nullptr;
    QComboBox *cboData = nullptr;
    QComboBox *cboStop = nullptr;
    QComboBox *cboFlow = nullptr;
    QCheckBox *chkIdentify = nullptr;
    QLineEdit *txtInputPrefix = nullptr;
    QLineEdit *txtOutputPrefix = nullptr;
    QPushButton *cmdEnable = nullptr;
    QPushButton *cmdDisable = nullptr;

private:
    void applyIdentify();

    SessionRef m_session;
    qint16 m_index = 0;
};
