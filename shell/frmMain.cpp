#include "shell/frmMain.h"

#include "manager/modQuickConnect.h"
#include "shell/MainBarDesign.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "preferences/MainWindowLinks.h"
#include "preferences/frmPreferences.h"
#include "preferences/frmWindowSlot.h"
#include "preferences/modFormSlot.h"

#include <QMdiArea>

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Zelmor Terminal Emulator"));
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    resize(1024, 720);

    m_abMenu = new CommandBar(this);
    buildBar(*m_abMenu, MainBarDesign());
    connect(m_abMenu, &CommandBar::toolClicked, this, &frmMain::toolClicked);

    MainWindowLinks &links = mainWindowLinks();
    links.mainWindow = this;
    links.menu = m_abMenu;
    links.selectQuickConnectMethod = [](qint32 &method) { SelectQuickConnectMethod(method); };
    links.selectedQuickConnectMethod = []() { return SelectedQuickConnectMethod; };
    setQuickConnectBar(m_abMenu);
}

frmMain::~frmMain()
{
    MainWindowLinks &links = mainWindowLinks();
    if (links.mainWindow == this) {
        links.mainWindow = nullptr;
        links.menu = nullptr;
    }
}

void frmMain::toolClicked(CommandTool *tool)
{
    const QString key = tool->key().toLower();
    if (key.size() == 5 && key.startsWith(QLatin1String("slot")) && key.at(4) >= QLatin1Char('1')
        && key.at(4) <= QLatin1Char('5')) {
        ApplyWindowSlot(qint16(key.at(4).digitValue()), this);
    } else if (key == QLatin1String("slotsave")) {
        frmWindowSlot dialog(this);
        dialog.setIndex(0);
        dialog.exec();
    } else if (key == QLatin1String("programpreferences")) {
        frmPreferences dialog(this);
        dialog.exec();
    }
}
