#pragma once

#include <QDialog>

#include <array>
#include <memory>

class ComPortDevicesEditor;
class QCheckBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class frmDirectory;

// "Program Preferences": the modal dialog in which the user edits the program-wide
// settings. Opening it loads every control from objPreferences, the registry store and the
// serial-port file; OK stores them and saves the preferences. The telnet-link box, the two
// font buttons and the default-session editor act at once; the close box drops the rest.
class frmPreferences : public QDialog
{
    Q_OBJECT
public:
    explicit frmPreferences(QWidget *parent = nullptr);
    ~frmPreferences() override;
    // The dialog's own done(int), beside the Done button's done().
    using QDialog::done;

    QTabWidget *tabs = nullptr;
    // Main
    QCheckBox *chkSplash = nullptr;
    QCheckBox *chkMultiInstance = nullptr;
    QCheckBox *chkDefaultTelnet = nullptr;
    std::array<QRadioButton *, 2> optFormMemory{};
    std::array<QRadioButton *, 6> optResize{};
    std::array<QLabel *, 4> lblFont{};
    QPushButton *cmdFont = nullptr;
    QPushButton *cmdResetFont = nullptr;
    // Session
    QCheckBox *chkOpenLastSession = nullptr;
    QLineEdit *txtSessionDir = nullptr;
    QPushButton *cmdChangeSessionDir = nullptr;
    QPushButton *cmdDefaultSessionDirectory = nullptr;
    QPushButton *cmdEditDefaults = nullptr;
    // File Association
    QCheckBox *chkAssocTERM = nullptr;
    QCheckBox *chkAssocFTP = nullptr;
    // Global Commands
    QPlainTextEdit *txtGlobalCommands = nullptr;
    // Com Ports: one checkable entry per port, its port number as item data (Qt::UserRole).
    std::array<QRadioButton *, 2> optComAutoDetect{};
    QListWidget *lstComPorts = nullptr;
    QLabel *lblComPortNotify = nullptr;
    // The device each port number stands for.
    ComPortDevicesEditor *comDevices = nullptr;

    QPushButton *cmdDone = nullptr;

    // The picker that "&Change" shows next (already opened at the session folder after a
    // first use); nullptr before.
    frmDirectory *directoryPicker() const { return m_picker.get(); }
    bool portSelectionChanged() const { return m_portSelectionChanged; }

    // The program file the telnet-link handler runs (tests); the running program by default.
    static void setProgramPath(const QString &path);

private:
    void buildControls();
    void loadValues();
    void ShowMenuFont();
    void FillComPortChecklist();
    void LoadComPortFlags();
    void SaveComPortFlags();
    void telnetToggled(bool checked);
    void changeFont();
    void resetFont();
    void changeSessionDir();
    void comOptionClicked();
    // The Done button.
    void done();

    bool m_loading = false;
    bool m_portSelectionChanged = false;
    std::unique_ptr<frmDirectory> m_picker;
};
