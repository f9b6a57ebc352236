#pragma once

#include <QDialog>

class frmCommandRepeater;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ui {
class UpDownControl;
}

// The settings dialog of the command repeater: shows the window's run settings when it is
// made and writes them back on OK, after checking the numbers. Closing it any other way
// writes nothing.
class frmCommandRepeaterConfig : public QDialog
{
    Q_OBJECT
public:
    explicit frmCommandRepeaterConfig(frmCommandRepeater &repeater, QWidget *parent = nullptr);
    ~frmCommandRepeaterConfig() override;

    // Selects the playback option (True: continuous) and shows the controls of a fixed run
    // exactly while the fixed option is selected.
    void Continuous(bool bState);

    // The controls; option groups are index 0 and 1.
    QRadioButton *optContinuous[2] = {};
    QRadioButton *optSendEntireList[2] = {};
    QCheckBox *chkReset = nullptr;
    QWidget *frameReset = nullptr;
    QLineEdit *txtResetCycles = nullptr;
    ui::UpDownControl *UpDown1 = nullptr;
    QRadioButton *optTiming[2] = {};
    QLabel *lblDelay = nullptr;
    QLineEdit *txtDelay = nullptr;
    ui::UpDownControl *UpDown2 = nullptr;
    QLabel *lblDataRX = nullptr;
    QLineEdit *txtDataRX = nullptr;
    QLabel *lblCycle = nullptr;
    QLineEdit *txtCycles = nullptr;
    ui::UpDownControl *udCycle = nullptr;
    QLabel *lblTotalCommands = nullptr;
    QRadioButton *optTarget[2] = {};
    QPushButton *cmdOK = nullptr;

    // What the handlers do.
    void optContinuous_Click(int index);
    void chkReset_Click();
    void optTiming_Click(int index);
    void lblTotalCommands_Click();
    void cmdOK_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    int commandCount() const;

    frmCommandRepeater &m_repeater;
};
