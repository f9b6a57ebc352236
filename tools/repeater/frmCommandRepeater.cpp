#include "tools/repeater/frmCommandRepeater.h"

#include "tools/repeater/RepeaterBarDesign.h"
#include "tools/repeater/RepeaterEngine.h"

#include "foundation/ProgramLocations.h"
#include "foundation/clsTimer.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "preferences/clsProgramPreferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("frmCommandRepeater");

// Headings and design widths (twips) of the two grids.
struct Column {
    const char *heading;
    int width;
};
const Column kCommandColumns[] = {{"#", 330}, {"Enabled", 700}, {"Command", 2400}, {"Description", 2400}};
const Column kVariableColumns[] = {{"#", 330},       {"Enabled", 700}, {"Variable", 1400}, {"Start", 900},
                                   {"Operator", 800}, {"Cyclic", 800},  {"Current", 900}};

template <size_t N>
void designGrid(FlexGrid &grid, const Column (&columns)[N])
{
    grid.setCols(int(N));
    grid.setRows(1);
    for (size_t c = 0; c < N; ++c) {
        grid.setText(0, int(c), QString::fromLatin1(columns[c].heading));
        grid.setColumnWidth(int(c), columns[c].width);
    }
    grid.setColumnKind(1, FlexGrid::BooleanColumn);
    grid.setSelectionMode(FlexGrid::SelectionListBox);
}

} // namespace

frmCommandRepeater::frmCommandRepeater(ToolSessionLinks &links, QWidget *parent)
    : QDockWidget(parent)
    , m_links(links)
    , m_body(new QMainWindow)
{
    setObjectName(kTag + QStringLiteral(".FDPane1"));
    setWindowTitle(QStringLiteral(" Command Repeater"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea | Qt::RightDockWidgetArea
                    | Qt::LeftDockWidgetArea);
    setWidget(m_body);
    m_body->setWindowFlags(Qt::Widget);

    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 4, 4, 4);
    m_tabs = new QTabWidget;
    for (int i = 0; i < 2; ++i)
        m_grids[i] = new FlexGrid;
    buildGrids();
    m_tabs->addTab(m_grids[0], QStringLiteral("&Commands"));
    m_tabs->addTab(m_grids[1], QStringLiteral("&Variables"));
    layout->addWidget(m_tabs, 1);
    auto *statusRow = new QHBoxLayout;
    m_picture = new QLabel;
    m_picture->setFixedSize(16, 16);
    m_status = new QLabel(QStringLiteral("Ready"));
    statusRow->addWidget(m_picture);
    statusRow->addWidget(m_status, 1);
    layout->addLayout(statusRow);
    m_body->setCentralWidget(holder);

    m_bar = new CommandBar(m_body);
    buildBar(*m_bar, RepeaterBarDesign());
    setDesignPictures(*m_bar, RepeaterBarDesign(), ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/"));
    for (int i = 0; i < m_bar->bandCount(); ++i)
        m_bar->bandAt(i)->refresh();

    m_engine = new RepeaterEngine(*this);

    // The load.
    try {
        objPreferences.ApplyMenuFont(*m_bar);
    } catch (...) {
    }
    m_timer = new clsTimer(this);
    connect(m_timer, &clsTimer::Timer, m_engine, &RepeaterEngine::RunRepeaterCycle);
    m_tabs->setCurrentIndex(0);
    XportFeedback(1);
}

frmCommandRepeater::~frmCommandRepeater() = default;

const QString &frmCommandRepeater::Tag()
{
    return kTag;
}

void frmCommandRepeater::buildGrids()
{
    designGrid(*m_grids[0], kCommandColumns);
    designGrid(*m_grids[1], kVariableColumns);
}

// The members forward to the engine.
bool frmCommandRepeater::SendEntireList() const { return m_engine->SendEntireList; }
void frmCommandRepeater::setSendEntireList(bool value) { m_engine->SendEntireList = value; }
bool frmCommandRepeater::Continuous() const { return m_engine->Continuous; }
void frmCommandRepeater::setContinuous(bool value) { m_engine->Continuous = value; }
qint32 frmCommandRepeater::Cycles() const { return m_engine->Cycles; }
void frmCommandRepeater::setCycles(qint32 value) { m_engine->Cycles = value; }
qint32 frmCommandRepeater::Delay() const { return m_engine->Delay; }
void frmCommandRepeater::setDelay(qint32 value) { m_engine->Delay = value; }
qint32 frmCommandRepeater::Current() const { return m_engine->Current; }
qint32 frmCommandRepeater::Remaining() const { return m_engine->Remaining; }
qint32 frmCommandRepeater::CmdListPosition() const { return m_engine->CmdListPosition; }
bool frmCommandRepeater::ResetCycleEnabled() const { return m_engine->ResetCycleEnabled; }
void frmCommandRepeater::setResetCycleEnabled(bool value) { m_engine->ResetCycleEnabled = value; }
qint32 frmCommandRepeater::ResetCycleCount() const { return m_engine->ResetCycleCount; }
void frmCommandRepeater::setResetCycleCount(qint32 value) { m_engine->ResetCycleCount = value; }
qint32 frmCommandRepeater::SendCommandOn() const { return m_engine->SendCommandOn; }
void frmCommandRepeater::setSendCommandOn(qint32 value) { m_engine->SendCommandOn = value; }
QString frmCommandRepeater::DataSendOn() const { return m_engine->DataSendOn; }
void frmCommandRepeater::setDataSendOn(const QString &value) { m_engine->DataSendOn = value; }
qint32 frmCommandRepeater::RepeaterState() const { return m_engine->RepeaterState; }
bool frmCommandRepeater::SendToAllSessions() const { return m_engine->SendToAllSessions; }
void frmCommandRepeater::setSendToAllSessions(bool value) { m_engine->SendToAllSessions = value; }

void frmCommandRepeater::StartRepeater(qint32 n) { m_engine->StartRepeater(n); }
void frmCommandRepeater::StopRepeater() { m_engine->StopRepeater(); }
void frmCommandRepeater::PauseRepeater() { m_engine->PauseRepeater(); }
void frmCommandRepeater::ProcessRepeaterCommands() { m_engine->ProcessRepeaterCommands(); }
void frmCommandRepeater::ProcessRepeaterCommandsBACK() { m_engine->ProcessRepeaterCommandsBACK(); }
void frmCommandRepeater::ProcessRepeaterVariables() { m_engine->ProcessRepeaterVariables(); }
void frmCommandRepeater::ProcessRepeaterVariablesBACK() { m_engine->ProcessRepeaterVariablesBACK(); }
void frmCommandRepeater::ResetRepeaterVariables() { m_engine->ResetRepeaterVariables(); }
void frmCommandRepeater::NextCMDRepeaterCMD() { m_engine->NextCMDRepeaterCMD(); }
void frmCommandRepeater::PrevCMDRepeaterCMD() { m_engine->PrevCMDRepeaterCMD(); }
bool frmCommandRepeater::RepeaterSendData(const QString &text) { return m_engine->RepeaterSendData(text); }
bool frmCommandRepeater::IsAvailableTerminalSession() const { return m_engine->IsAvailableTerminalSession(); }
void frmCommandRepeater::XportFeedback(qint32 State) { m_engine->XportFeedback(State); }
void frmCommandRepeater::UpdateTrackingFeedback() { m_engine->UpdateTrackingFeedback(); }
qint32 frmCommandRepeater::GetVariableCount() const { return m_engine->GetVariableCount(); }
bool frmCommandRepeater::ProcessString(QString &sData) const { return m_engine->ProcessString(sData); }
void frmCommandRepeater::ReceiveData(const QString &sData) { m_engine->ReceiveData(sData); }

void frmCommandRepeater::AddCommand(const QString &newCommand)
{
    m_engine->appendCommand(newCommand);
}

FlexGrid &frmCommandRepeater::grid(int index)
{
    return *m_grids[index == 1 ? 1 : 0];
}

void frmCommandRepeater::EditGrid(bool bEnabled)
{
    for (FlexGrid *g : m_grids)
        g->setSelectionMode(bEnabled ? FlexGrid::SelectionFree : FlexGrid::SelectionListBox);
}

int frmCommandRepeater::currentTab() const
{
    return m_tabs->currentIndex();
}

void frmCommandRepeater::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}
