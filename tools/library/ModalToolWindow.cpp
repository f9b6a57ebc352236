/*
 * Wraps a main window inside a dialog, which gives the dialog a place for a command bar and a
 * central widget. A click on the bar reaches the derived window as a tool key, and closing ends in
 * done(), which gives the derived window its one call of closing() before the dialog goes.
 */
#include "tools/library/ModalToolWindow.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QMainWindow>
#include <QVBoxLayout>

ModalToolWindow::ModalToolWindow(const QString &objectName, std::span<const BarDesignRow> design, QWidget *parent)
    : QDialog(parent)
    , m_body(new QMainWindow)
{
    setObjectName(objectName);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // A main window is a top-level window by default; this makes it a plain child that the layout
    // can place.
    m_body->setWindowFlags(Qt::Widget);
    m_bar = new CommandBar(m_body);
    buildBar(*m_bar, design);
    // A failure to set the font must not keep the window from opening.
    passOver([this] { objPreferences.ApplyMenuFont(*m_bar); });
    connect(m_bar, &CommandBar::toolClicked, this, [this](CommandTool *tool) { toolClicked(tool->key()); });
}

ModalToolWindow::~ModalToolWindow() = default;

void ModalToolWindow::setCentralWidget(QWidget *widget)
{
    m_body->setCentralWidget(widget);
}

void ModalToolWindow::done(int result)
{
    if (!m_closed) {
        // Set before the call, so that a done() from within closing() does not run it again.
        m_closed = true;
        passOver([this] { closing(); });
    }
    QDialog::done(result);
}

QString ModalToolWindow::askFile(bool save, const QString &title, const QString &folder, const QString &fileName,
                                 const QString &filter, bool createPrompt)
{
    ui::FileDialogRequest request;
    request.title = title;
    request.folder = folder;
    request.fileName = fileName;
    request.filter = filter;
    request.mustExist = !save;
    request.confirmOverwrite = save;
    request.createPrompt = createPrompt;
    QString chosen;
    const bool ok = save ? ui::prompts().saveFile(request, &chosen) : ui::prompts().openFile(request, &chosen);
    if (!ok || chosen.isEmpty())
        throw Cancelled{};
    return chosen;
}
