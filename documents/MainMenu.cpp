/*
 * Forwards changes of menu entries to the installed command bar. The band and entry calls go
 * through bar(), which raises while no bar is installed, so install() has to come first. The
 * setters change one entry each and leave the new layout to a separate recalc().
 */
#include "documents/MainMenu.h"

#include "documents/ToolServices.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

void MainMenu::install(CommandBar *bar)
{
    m_bar = bar;
}

void MainMenu::uninstall(const CommandBar *bar)
{
    // A bar that goes after another was installed must not take its successor away.
    if (m_bar == bar)
        m_bar = nullptr;
}

CommandBar &MainMenu::bar() const
{
    if (!m_bar)
        raiseMissingService(QStringLiteral("mainMenu"));
    return *m_bar;
}

CommandTool *MainMenu::tool(const QString &band, const QString &key) const
{
    return bar().tool(band, key);
}

CommandBand *MainMenu::findBand(const QString &name) const
{
    return bar().findBand(name);
}

void MainMenu::setChecked(const QString &band, const QString &key, bool checked) const
{
    tool(band, key)->setChecked(checked);
}

void MainMenu::setVisible(const QString &band, const QString &key, bool visible) const
{
    tool(band, key)->setVisible(visible);
}

void MainMenu::setEnabled(const QString &band, const QString &key, bool enabled) const
{
    tool(band, key)->setEnabled(enabled);
}

void MainMenu::recalc() const
{
    bar().recalcLayout();
}
