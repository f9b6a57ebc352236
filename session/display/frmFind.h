#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Find": the modal dialog in which the terminal view's search asks for its text. Made for
// each use; on return FindText holds the text to find (empty when closed without a search)
// and FindMatchCase the match-case choice.
class frmFind : public QDialog
{
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);

    // Fills the controls from FindText and FindMatchCase, shows the dialog modally (or
    // runs the show hook) and answers with the members as the buttons left them.
    void showModal();
    // Runs in place of the modal show (tests), given the filled dialog; a dialog the hook
    // leaves open counts as closed.
    static void setShowHook(std::function<void(frmFind &)> hook);

    QString FindText;
    bool FindMatchCase = false;

    QLabel *lblWhat = nullptr;
    QLineEdit *txtFind = nullptr;
    QCheckBox *chkMatchCase = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdClose = nullptr;

    void cmdFind_Click();
    void cmdClose_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
};
