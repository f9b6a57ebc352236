#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The small window start-up shows first when the splash is switched on: it keeps the command
// line for the main window, shows the version and counts a progress bar to 100 in steps of
// 10 ms, then shows the main window and closes. Exit ends the start-up instead. It deletes
// itself when closed.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    // Hands a command line to the instance already running; returns the exit status of this start.
    using HandOff = std::function<int(const QString &commandLine)>;

    // commandLine: the program's command line; showMainWindow: shows the main window at the
    // hundredth tick; handOff: used when another instance runs and only one may; keptCommandLine:
    // where the command line is kept for the main window (it must outlive the splash).
    frmSplash(const QString &commandLine, std::function<void()> showMainWindow, HandOff handOff,
              QString &keptCommandLine, QWidget *parent = nullptr);

    // Runs once before the window is shown. A value: the command line went to the instance
    // already running (or could not), and the program ends with that status.
    std::optional<int> Form_Load();

    QLabel *imageLogo = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *linkHomepage = nullptr;
    QProgressBar *pb = nullptr;
    QTimer *tmrStart = nullptr;
    QPushButton *cmdExit = nullptr;
    // The timer's tick count as text, empty before the first tick.
    QString tmrStartTag;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tmrStart_Timer();
    void cmdExit_Click();
    void imageLogo_Click();

    QString m_commandLine;
    std::function<void()> m_showMainWindow;
    HandOff m_handOff;
    QString &m_keptCommandLine;
};
