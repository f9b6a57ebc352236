#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QString>


// The colour-syntax template of a session window: the template as the line view's language
// and colours, the session's choice of template with the check marks of both colour-syntax
// menus, and the window's menu rebuilt (re-applying or offering a template saved meanwhile).
class SessionColorSyntax
{
public:
    SessionColorSyntax(SessionCore &core)
        : m_core(core)
    {
    }

    // Installs the template in sFile as the line view's language; false (highlighting off)
    // when it cannot be read or installed.
    bool SetColorSyntaxFilter(const QString &sFile);
    // "NONE" (any case) switches colouring off, an empty text only refreshes the check marks,
    // anything else is a template's path. Returns the session's template.
    QString COLOR_SYNTAX_SELECTION(const QString &sColorSyntax);
    // Rebuilds the window's menu; then re-applies the session's template (silently when it is
    // the saved one or none was named), or offers the saved one in the active session window.
    void RebuildSessionColorSyntaxMenu(const QString &colorSyntaxFile);

private:
    QString sessionColorFile() const;

    SessionCore &m_core;
};
