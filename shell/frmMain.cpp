#include "shell/frmMain.h"

#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "preferences/MainWindowLinks.h"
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
    buildBands();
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

void frmMain::buildBands()
{
    CommandBar &bar = *m_abMenu;

    CommandBand *slotBand = bar.addBand(QStringLiteral("popWindowSlot"), CommandBand::Popup,
                                     QStringLiteral("Window States"));
    for (int n = 1; n <= 5; ++n)
        slotBand->tools().add(QStringLiteral("slot%1").arg(n), QStringLiteral("Window State %1").arg(n));
    slotBand->tools().add(QStringLiteral("slotsep"), QString(), CommandTool::Separator);
    slotBand->tools().add(QStringLiteral("slotsave"), QStringLiteral("Save Window State..."));

    CommandBand *view = bar.addBand(QStringLiteral("popView"), CommandBand::Popup, QStringLiteral("&View"));
    view->tools().add(QStringLiteral("toolbarrecent"), QStringLiteral("Recent Sessions Toolbar"));
    view->tools().add(QStringLiteral("toolbarquickconnect"), QStringLiteral("Quick Connect Toolbar"));
    view->tools().add(QStringLiteral("toolbarwindowstate"), QStringLiteral("Window States Toolbar"));
    view->tools().add(QStringLiteral("toolbarmacros"), QStringLiteral("Macros Toolbar"));
    view->tools().add(QStringLiteral("toolbarfind"), QStringLiteral("Find Toolbar"));
    view->tools().add(QStringLiteral("highlight"), QStringLiteral("Highlight Current Line"));
    view->tools().add(QStringLiteral("linenumber"), QStringLiteral("Line Numbers"));
    view->tools().add(QStringLiteral("windowstates"), QStringLiteral("Window States"))
        ->setSubBand(QStringLiteral("popWindowSlot"));

    CommandBand *tools = bar.addBand(QStringLiteral("popTools"), CommandBand::Popup, QStringLiteral("&Tools"));
    tools->tools().add(QStringLiteral("programpreferences"), QStringLiteral("Program &Preferences..."));

    CommandBand *menu = bar.addBand(QStringLiteral("mnuMain"), CommandBand::MenuBar);
    menu->tools().add(QStringLiteral("mnuView"), QStringLiteral("&View"))->setSubBand(QStringLiteral("popView"));
    menu->tools().add(QStringLiteral("mnuTools"), QStringLiteral("&Tools"))->setSubBand(QStringLiteral("popTools"));

    bar.addBand(QStringLiteral("tbRecentSessions"), CommandBand::Toolbar, QStringLiteral("Recent Sessions"));
    BuildQuickConnectBand(bar);
    CommandBand *states = bar.addBand(QStringLiteral("tbWindowStates"), CommandBand::Toolbar,
                                      QStringLiteral("Window States"));
    for (int n = 1; n <= 5; ++n)
        states->tools().add(QStringLiteral("slot%1").arg(n), QString::number(n));
    bar.addBand(QStringLiteral("tbMacros"), CommandBand::Toolbar, QStringLiteral("Macros"));
    CommandBand *find = bar.addBand(QStringLiteral("tbFind"), CommandBand::Toolbar, QStringLiteral("Find"));
    CommandTool *findText = find->tools().add(QStringLiteral("findtext"), QString(), CommandTool::ComboBox);
    findText->setWidth(160);
    bar.recalcLayout();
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
    }
}
