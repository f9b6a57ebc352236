#include "documents/modMenu.h"

#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "preferences/MainWindowLinks.h"

namespace {

CommandBar &mainBar()
{
    CommandBar *bar = mainWindowLinks().menu;
    if (!bar)
        automation::raiseError(automation::Errors::ObjectVariableNotSet);
    return *bar;
}

} // namespace

// The Session menu's marks and pictures for the modes 0 to 9 come with the session
// window's display conversion; built here: the mode resolution, the state in which no data
// format applies (11) and the grouping shown.
qint32 UpdateDataFormatMenu(qint32 mode, qint32 currentMode, qint16 groupBytes)
{
    // Whether bytes can be grouped, for the modes 0 to 9.
    static constexpr bool groupable[10] = {false, false, true, true, true, false, true, true, true, false};
    CommandBar &bar = mainBar();
    CommandTool *group = bar.tool(QStringLiteral("popDataType"), QStringLiteral("groupbytes"));
    qint32 result = 0;
    if (mode >= 0 && mode <= 9) {
        result = mode;
        group->setEnabled(groupable[mode]);
    } else if (mode == 10) {
        result = currentMode;
    } else if (mode == 11) {
        result = 11;
    }
    if (result == 11)
        bar.tool(QStringLiteral("mnuMain"), QStringLiteral("mnuSession"))->setEnabled(false);
    group->setListIndex(groupBytes == 2 ? 1 : groupBytes == 4 ? 2 : 0);
    return result;
}

// The marks and pictures of the states 0 and 1 come with the session window's connection
// menu; built here: the state in which no connection applies (4) and the other values.
void UpdateConnectionMenu(qint32 cnState, qint16 autoReconnect)
{
    CommandBar &bar = mainBar();
    bar.tool(QStringLiteral("popConnection"), QStringLiteral("connect"))->setChecked(false);
    bar.tool(QStringLiteral("popConnection"), QStringLiteral("disconnect"))->setChecked(false);
    if (cnState == 4)
        bar.tool(QStringLiteral("popSession"), QStringLiteral("connection"))->setVisible(false);
    bar.tool(QStringLiteral("popConnection"), QStringLiteral("autoreconnect"))->setChecked(autoReconnect != 0);
}
