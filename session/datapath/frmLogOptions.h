#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class SessionLog;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class UpDownControl;
}

// "Logging Options": the modal dialog that edits how one session window logs. It edits the
// window's session directly; OK starts logging with the chosen file, Cancel switches it
// off. One instance, made on first use and unloaded by OK and Cancel. The window is held
// weakly: a window that closes while the dialog is open is left alone.
class frmLogOptions : public QDialog
{
    Q_OBJECT
public:
    // The instance, made when missing; nullptr once it was unloaded and not made again.
    static frmLogOptions &instance();
    static frmLogOptions *existing();
    // Fills the dialog for the window and shows it modally (or runs the show hook); OK
    // switches the window's log on, Cancel off.
    static void open(SessionCore &window, StatusPort &status, SessionLog &log);
    // Runs in place of the modal show (tests), given the filled dialog. A dialog the hook
    // leaves open is unloaded afterwards as by its close box.
    static void setShowHook(std::function<void(frmLogOptions &)> hook);

    void InitializeLogOptions(SessionCore &window, StatusPort &status, SessionLog &log);
    // The file name as it will be started, with its suffix placeholders.
    void UpdateLogFilePreview();
    // The log file's path (the label's Tag).
    QString logFileTag() const { return m_logFileTag; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdChange_Click();
    void chkRaw_Click();
    void chkIncludeTimeStampLines_Click();
    void cboTimestampDelimiter_Click();
    void optNewLog_Click();
    void optLogAppend_Click();
    // False (focus kept) when the box held more than one character.
    bool txtLogEndLineTerminator_Validate();

    QGroupBox *Frame5 = nullptr;
    QCheckBox *chkRaw = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> optLogAppend{};
    QPushButton *cmdChange = nullptr;
    QLabel *lblLogFile = nullptr;
    QGroupBox *Frame3 = nullptr;
    QCheckBox *chkAutoStart = nullptr;
    QCheckBox *chkClear = nullptr;
    QLineEdit *txtFileSize = nullptr;
    std::array<QRadioButton *, 3> optNewLog{};
    ui::UpDownControl *UpDown2 = nullptr; // arrows that step the size box
    QLabel *Label3 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
    QGroupBox *Frame2 = nullptr;
    QCheckBox *chkFooter = nullptr;
    QCheckBox *chkHeader = nullptr;
    QGroupBox *Frame4 = nullptr;
    QFrame *frameTimestampOptions = nullptr;
    QLineEdit *txtTimeStampFormat = nullptr;
    QComboBox *cboTimestampDelimiter = nullptr;
    QCheckBox *chkIncludeTimeStampLines = nullptr;
    QLineEdit *txtLogEndLineTerminator = nullptr;
    QLabel *lblTimestampFormatString = nullptr;
    QLabel *lblTimestampLineDetection = nullptr;
    QLabel *lblCustomTimestampDelimiter = nullptr;
    QFrame *frameLogRaw = nullptr;
    QLabel *Label4 = nullptr;
    QFrame *frameSessionTimestamp = nullptr;
    QLabel *Label2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmLogOptions();
    static void unload();
    void build();
    void applyEnabling();
    void showTimestampFrame(QFrame *frame);
    void chooseTimestampFrame();
    // The number at the start of the size box (blanks before it skipped), 0 when none.
    qint64 fileSizeValue() const;

    SessionHandle SessionWindow;
    StatusPort *m_status = nullptr;   // the window's, used only while SessionWindow holds it
    SessionLog *m_log = nullptr;      // likewise
    QString m_logFileTag;
};
