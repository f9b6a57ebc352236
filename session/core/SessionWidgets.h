#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <QPointer>

#include <array>
#include <functional>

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

struct SessionWidgets;

// A control of a panel the window shows only now and then (an error, a modem's dialling):
// the panel is made, hidden, the first time any of its controls is reached, and used like a
// plain pointer from then on. shown() asks without making the panel.
template <class T>
class PanelControl {
public:
    PanelControl(SessionWidgets &owner, void (SessionWidgets::*make)()) : m_owner(&owner), m_make(make) {}
    PanelControl(const PanelControl &) = delete;
    PanelControl &operator=(const PanelControl &) = delete;

    T *get() const
    {
        if (!m_control)
            (m_owner->*m_make)();
        return m_control;
    }
    T *operator->() const { return get(); }
    operator T *() const { return get(); }
    bool made() const { return m_control != nullptr; }
    bool shown() const { return m_control && !m_control->isHidden(); }

private:
    friend struct SessionWidgets;
    SessionWidgets *m_owner;
    void (SessionWidgets::*m_make)();
    T *m_control = nullptr;
};

// The controls of one session window, created with it and owned by it. The parts reach a
// control only here; boxes and questions go through the prompts interface.
struct SessionWidgets {
    explicit SessionWidgets(QMainWindow &window);
    SessionWidgets(const SessionWidgets &) = delete;
    SessionWidgets &operator=(const SessionWidgets &) = delete;

    LineViewControl *RT = nullptr;            // the line view, the bar's client control
    TerminalViewControl *TelnetDLX = nullptr; // the terminal view, always over RT's rectangle
    QComboBox *cbCMD = nullptr;               // the command box; its list is the history
    std::array<QLineEdit *, 2> commandWrapper{}; // prefix (0) and suffix (1) boxes
    CommandBar *abSession = nullptr;
    std::array<QLabel *, 11> pictStatus{};    // status icons, by index
    QList<QImage> ImageList1;                 // line view margin marks; bit 1 the approval mark

    // What a panel's button runs, for as long as the context lives; connected when the
    // panel is made.
    struct ButtonAction {
        QPointer<QObject> context;
        std::function<void()> run;
    };

    // The error panel, made when first reached.
    PanelControl<QFrame> frameError{*this, &SessionWidgets::makeErrorPanel};
    PanelControl<QLabel> imgError{*this, &SessionWidgets::makeErrorPanel};
    PanelControl<QLabel> lblSessionName{*this, &SessionWidgets::makeErrorPanel};
    PanelControl<QPlainTextEdit> txtErrorMessage{*this, &SessionWidgets::makeErrorPanel};
    PanelControl<QPushButton> cmdErrorOK{*this, &SessionWidgets::makeErrorPanel};
    ButtonAction errorOK;

    // The modem's dialling panel, made when first reached.
    PanelControl<QFrame> frameDial{*this, &SessionWidgets::makeDialPanel};
    PanelControl<QLabel> lblModemName{*this, &SessionWidgets::makeDialPanel};
    PanelControl<QLabel> lblDialStatus{*this, &SessionWidgets::makeDialPanel};
    PanelControl<QLabel> lblDialTimeRemaining{*this, &SessionWidgets::makeDialPanel};
    PanelControl<QPushButton> cmdCancelDial{*this, &SessionWidgets::makeDialPanel};
    ButtonAction cancelDial;

    QLabel *lblBuffering = nullptr;

    // A picture shipped with the program (share/zelmor/icons/<name>), null when missing.
    static QImage shippedImage(const QString &name);

private:
    void makeErrorPanel();
    void makeDialPanel();

    QMainWindow *m_window;
};
