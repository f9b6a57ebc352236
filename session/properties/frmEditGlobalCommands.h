#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits the program-wide global session commands. OK replaces the list and saves the
// preferences at once; the close box stores nothing.
class frmEditGlobalCommands : public QDialog
{
    Q_OBJECT
public:
    explicit frmEditGlobalCommands(QWidget *parent = nullptr);

    // Fills the box from the list and shows the window modal without an owner.
    void Show();
    void Form_Load();
    void cmdOK_Click();

    QLabel *Label7;
    QPlainTextEdit *txtGlobalCommands;
    QPushButton *cmdOK;

    // Runs in place of the modal show (tests), given the loaded window.
    static void setShowHook(std::function<void(frmEditGlobalCommands &)> hook);
};
