#pragma once

#include "tools/library/PassOver.h"

#include "platform/bars/BarDesign.h"

#include <QDialog>
#include <QString>

#include <span>

class CommandBar;
class QMainWindow;

// The body of the tools' modal editor windows: a dialog holding the command bar built from
// the window's design (clicks go to toolClicked with the tool's key) above the central
// widget. Every way of closing (a tool, the close box, Escape) runs closing() once, and the
// close is never refused.
class ModalToolWindow : public QDialog
{
    Q_OBJECT
public:
    // A file dialog the user cancelled: ends the command that showed it, with no change.
    struct Cancelled {
    };

    ModalToolWindow(const QString &objectName, std::span<const BarDesignRow> design, QWidget *parent = nullptr);
    ~ModalToolWindow() override;

    CommandBar &bar() const { return *m_bar; }

    void done(int result) override;

    // The file of a tool document through the prompts' dialog; raises Cancelled when the user
    // cancels or chooses nothing.
    static QString askFile(bool save, const QString &title, const QString &folder, const QString &fileName,
                           const QString &filter, bool createPrompt);

protected:
    void setCentralWidget(QWidget *widget);
    virtual void toolClicked(const QString &key) = 0;
    virtual void closing() = 0;

private:
    QMainWindow *m_body = nullptr;
    CommandBar *m_bar = nullptr;
    bool m_closed = false;
};
