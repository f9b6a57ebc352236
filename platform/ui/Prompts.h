#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

// Message box buttons, icons and answers, with the values scripts know them by.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

struct MessageBoxRequest {
    QString title;
    QString text;
    int style = vbOKOnly; // buttons + icon + default button, as above

    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
    int defaultButton() const { return (style >> 8) & 3; } // 0, 1 or 2
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

struct FileDialogRequest {
    QString title;
    QString folder;      // start folder
    QString fileName;    // proposed name
    QString filter;      // "Text (*.txt)|*.txt|All (*.*)|*.*", pairs joined by '|'
    int filterIndex = 1; // 1-based
    bool mustExist = false;
    bool confirmOverwrite = true;
    // When the chosen file does not exist, ask whether to create it; No cancels the dialog.
    bool createPrompt = false;
};

// What the program asks of the user. Every box and question goes through the one object
// that prompts() returns; tests install a ScriptedPrompts in its place.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // Returns one of MsgBoxResult; closing the box answers Cancel where there is one, else
    // the only or default button.
    virtual int messageBox(const MessageBoxRequest &request) = 0;
    // False when the user cancelled.
    virtual bool inputBox(const InputBoxRequest &request, QString *answer) = 0;
    virtual bool openFile(const FileDialogRequest &request, QString *path) = 0;
    virtual bool saveFile(const FileDialogRequest &request, QString *path) = 0;
    virtual bool chooseFolder(const QString &title, const QString &start, QString *path) = 0;
    // Colours are 24-bit with red in the low byte; title is the dialog's caption. An initial
    // colour below 0 leaves the dialog's own starting colour.
    virtual bool chooseColor(int initial, int *color, const QString &title = QString()) = 0;
    // fixedPitchOnly offers fixed-pitch fonts only.
    virtual bool chooseFont(const QFont &initial, QFont *font, const QString &title = QString(),
                            bool fixedPitchOnly = false) = 0;
    virtual void beep() = 0;

    // The common case: text, style flags and title, as a message box call is written.
    int msgBox(const QString &text, int style = vbOKOnly, const QString &title = QString())
    {
        return messageBox({title, text, style});
    }

protected:
    // After a file dialog: false when the request asks to confirm creating a file that does
    // not exist at path and the user answered No.
    bool confirmCreate(const FileDialogRequest &request, const QString &path);
};

// The process's prompts: the real dialogs unless a test installed others.
Prompts &prompts();
// Installs p (not owned) in place of the real dialogs; nullptr puts the real ones back.
void setPrompts(Prompts *p);
// What setPrompts installed last; nullptr while the real dialogs serve.
Prompts *installedPrompts();

// "Name (*.x)|*.x|..." as Qt's ";;"-separated filter list.
QString qtFilterFromPairs(const QString &pairs);
// The extension a save dialog adds to a name typed without one: that of the first pattern
// of the first pair ("zsf" for "Syntax (*.zsf)|*.zsf"), none where it takes any file.
QString defaultSuffixFromPairs(const QString &pairs);

// Converts between our colour values (red in the low byte) and QColor.
QColor colorFromValue(int value);
int valueFromColor(const QColor &color);

} // namespace ui
