#pragma once

#include <QPointer>
#include <QString>

class CommandBand;
class CommandBar;
class CommandTool;

// The main window's own bar (abMenu) as the documents and the session windows use it: the
// state of its entries, its bands, and the new layout after a change. The main window
// installs its bar when it is made, and takes it back when it goes; tests install a bar of
// their own. While no bar is installed every member is a fault of the program: it writes
// the debug-log line and raises MissingServiceError (ToolServices.h), as any uninstalled
// service does. A band or tool the bar lacks raises as CommandBar does.
class MainMenu
{
public:
    void install(CommandBar *bar);
    // Takes the bar back when it is the installed one.
    void uninstall(const CommandBar *bar);
    explicit operator bool() const { return !m_bar.isNull(); }

    CommandBar &bar() const;
    CommandTool *tool(const QString &band, const QString &key) const;
    // The band, or nullptr when the bar has none of that name.
    CommandBand *findBand(const QString &name) const;

    void setChecked(const QString &band, const QString &key, bool checked) const;
    void setVisible(const QString &band, const QString &key, bool visible) const;
    void setEnabled(const QString &band, const QString &key, bool enabled) const;
    // Lays the bar out again after its entries changed.
    void recalc() const;

private:
    QPointer<CommandBar> m_bar;
};
