#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <array>

class CommandBar;
class LineViewControl;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class TerminalViewControl;

// The controls of one session window, created with it and owned by it. The parts reach a
// control only here; boxes and questions go through the prompts interface.
struct SessionWidgets {
    explicit SessionWidgets(QMainWindow &window);

    LineViewControl *RT = nullptr;            // the line view, the bar's client control
    TerminalViewControl *TelnetDLX = nullptr; // the terminal view, always over RT's rectangle
    QComboBox *cbCMD = nullptr;               // the command box; its list is the history
    std::array<QLineEdit *, 2> commandWrapper{}; // prefix (0) and suffix (1) boxes
    CommandBar *abSession = nullptr;
    std::array<QLabel *, 11> pictStatus{};    // status icons, by index
    QList<QImage> ImageList1;                 // line view margin marks; bit 1 the approval mark

    QFrame *frameError = nullptr;
    QLabel *imgError = nullptr;
    QLabel *lblSessionName = nullptr;
    QPlainTextEdit *txtErrorMessage = nullptr;
    QPushButton *cmdErrorOK = nullptr;

    QFrame *frameDial = nullptr;
    QLabel *lblModemName = nullptr;
    QLabel *lblDialStatus = nullptr;
    QLabel *lblDialTimeRemaining = nullptr;
    QPushButton *cmdCancelDial = nullptr;

    QLabel *lblBuffering = nullptr;

    // A picture shipped with the program (share/zelmor/icons/<name>), null when missing.
    static QImage shippedImage(const QString &name);
};
