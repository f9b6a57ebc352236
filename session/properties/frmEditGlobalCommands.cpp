/*
 * Lets the user edit the global command list held in objPreferences as plain text. Show loads the
 * box and then runs the dialog, or hands it to a hook if one is set. The conversion between list
 * and text is left to GlobalCommandsBoxText and GlobalCommandsFromBoxText, and only OK writes
 * back.
 */
#include "session/properties/frmEditGlobalCommands.h"

#include "documents/DocumentSteps.h"
#include "platform/ui/ModalWait.h"
#include "preferences/clsProgramPreferences.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::function<void(frmEditGlobalCommands &)> &showHook()
{
    // Built on first use, so a hook can be set at any time without depending on the order of
    // static initialization.
    static std::function<void(frmEditGlobalCommands &)> hook;
    return hook;
}

} // namespace

void frmEditGlobalCommands::setShowHook(std::function<void(frmEditGlobalCommands &)> hook)
{
    showHook() = std::move(hook);
}

frmEditGlobalCommands::frmEditGlobalCommands(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit Global Session Commands"));
    auto *layout = new QVBoxLayout(this);
    Label7 = new QLabel(QStringLiteral("Global Session Commands: (1 command per line; 20 max)"), this);
    layout->addWidget(Label7);
    txtGlobalCommands = new QPlainTextEdit(this);
    txtGlobalCommands->setFont(QFont(QStringLiteral("Courier New")));
    txtGlobalCommands->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(txtGlobalCommands);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setAutoDefault(false);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void frmEditGlobalCommands::Show()
{
    Form_Load();
    if (showHook()) {
        showHook()(*this);
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    ui::execModal(*this);
}

void frmEditGlobalCommands::Form_Load()
{
    // Cleared in a step of its own, so a failure while reading the list leaves an empty box and
    // not the text of an earlier showing.
    documentStep([&] { txtGlobalCommands->clear(); });
    documentStep([&] { txtGlobalCommands->setPlainText(GlobalCommandsBoxText(objPreferences.GlobalCommands)); });
}

void frmEditGlobalCommands::cmdOK_Click()
{
    documentStep([&] { objPreferences.GlobalCommands = GlobalCommandsFromBoxText(txtGlobalCommands->toPlainText()); });
    // Save has to follow the assignment, as it writes out the preferences just changed.
    documentStep([&] { objPreferences.Save(); });
    accept();
}
