#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class clsSession;

// How a session drives a Hayes-compatible modem: init and answer strings, tone or pulse
// dialing, waiting for the dial tone. OK writes straight into Session; Cancel leaves it.
class frmModemHayesSettings : public QDialog
{
    Q_OBJECT
public:
    static const QString DefaultInit;   // "ATE0L1M0Q0V1&C1&D2&S1"
    static const QString DefaultAnswer; // "ATA"

    explicit frmModemHayesSettings(QWidget *owner = nullptr);

    // The session shown and written; set before Show.
    clsSession *Session = nullptr;

    // Loads the controls from Session and shows the dialog modal, centred on its owner.
    void Show();

    void Form_Load();
    void cmdDone_Click();
    void cmdCancel_Click();
    void linkResetInit_Click();
    void lblResetAnswer_Click();

    QLabel *Label47, *Label49;
    QLineEdit *txtInit, *txtAnswer;
    QLabel *linkResetInit, *lblResetAnswer;
    QCheckBox *chkWaitForDialTone;
    QRadioButton *optDial[2];
    QPushButton *cmdDone, *cmdCancel;

    // Runs in place of the modal show (tests), given the loaded dialog.
    static void setShowHook(std::function<void(frmModemHayesSettings &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
