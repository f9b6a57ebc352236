#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What the new-session, new-web-link and move dialogs share: the group list
// comboSessionFolder ("[Sessions]", then SessionGroups), the buttons, the panel frameSaving
// laid over the dialog while an operation runs, and the one-shot timer tmrEnable (200 ms).
// Paths are the session folder, "/", the group part and the name.
class SessionDialog : public QDialog
{
    Q_OBJECT
public:
    QComboBox *comboSessionFolder = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *frameSaving = nullptr;
    QTimer tmrEnable;

    // "" for "[Sessions]", else the chosen group followed by "/".
    QString groupPart() const;

    // Shows dialog modally, owned by the main window; tests put their own display in place.
    static void showModal(QDialog &dialog);
    static void setShowHook(std::function<void(QDialog &)> hook);

protected:
    SessionDialog(const QString &title, const QString &cancelCaption, const QString &savingText);

    // Fills the group list and selects group when the list holds it (else "[Sessions]").
    void fillGroups(const QString &group);
    // The layout the dialog adds its own controls to, above the buttons.
    QVBoxLayout *body() const { return m_body; }
    // frameSaving shown over the dialog, or hidden again.
    void setSaving(bool on);
    // The name box under "Please Enter Session Name:" (typed keys pass FilterNameKey, the
    // whole text is selected on focus), then the group list under its caption.
    QLineEdit *addNameAndFolder();
    // Selects the whole text of box whenever it gets the focus.
    void selectAllOnFocus(QLineEdit *box);
    // The path of name (plus extension) in the chosen group, or an empty text after the
    // "Invalid Character:" box when name would leave its folder or be hidden.
    QString confinedPath(const QString &name, const QString &extension);
    // The name the name box starts with for a suggested name: the name itself while no
    // session of the chosen group (a terminal session or a web link) has it, else the first
    // of "name (2)", "name (3)", ... that none has; empty for an empty name. OK never
    // overwrites a session just because the box came filled.
    QString unusedName(const QString &name) const;
    virtual void cmdOK_Click() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The name box, where there is one, has the focus when the dialog opens.
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_body;
    QLineEdit *m_nameBox = nullptr;
};
