/*
 * Owns the tools of one band in order and hands out plain pointers to them, which stay good until
 * the tool is removed or the list is cleared. What goes in is a copy, and the band, when there is
 * one, is told of a change after the list has taken it.
 */
#include "platform/bars/CommandTools.h"

#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"

using automation::AutomationError;

CommandTools::~CommandTools() = default;

CommandTool *CommandTools::item(int position) const
{
    if (position < 0 || position >= count())
        throw AutomationError(automation::Errors::InvalidProcedureCall,
                              QStringLiteral("Invalid tool index %1").arg(position));
    return m_tools[size_t(position)].get();
}

CommandTool *CommandTools::find(const QString &key) const
{
    for (const auto &tool : m_tools) { // the length first, as with the bands' names
        // Insertion does not refuse a key already in use, so the first match in order wins.
        if (tool->key().size() == key.size() && tool->key().compare(key, Qt::CaseInsensitive) == 0)
            return tool.get();
    }
    return nullptr;
}

CommandTool *CommandTools::item(const QString &key) const
{
    if (CommandTool *tool = find(key))
        return tool;
    throw AutomationError(automation::Errors::InvalidProcedureCall,
                          QStringLiteral("Tool \"%1\" not found in band \"%2\"")
                              .arg(key, m_band ? m_band->name() : QString()));
}

CommandTool *CommandTools::insert(int position, const CommandTool &tool)
{
    if (position < 0 || position > count())
        throw AutomationError(automation::Errors::InvalidProcedureCall);
    std::unique_ptr<CommandTool> copy = CommandTool::create();
    copy->copyFrom(tool);
    CommandTool *raw = copy.get();
    // Attached before it is listed, so toolAdded receives a tool that already has its band.
    raw->attach(m_band);
    m_tools.insert(m_tools.begin() + position, std::move(copy));
    if (m_band)
        m_band->toolAdded(raw);
    return raw;
}

CommandTool *CommandTools::add(const QString &key, const QString &caption, int type)
{
    std::unique_ptr<CommandTool> tool = CommandTool::create();
    tool->setKey(key);
    tool->setCaption(caption);
    tool->setType(type);
    // insert makes its own copy; this tool is only the pattern for it and ends with this call.
    return insert(count(), *tool);
}

void CommandTools::remove(int position)
{
    // Called for its range check alone: it throws before erase could get an iterator outside the
    // list.
    item(position);
    m_tools.erase(m_tools.begin() + position);
    if (m_band)
        m_band->refresh();
}

void CommandTools::clear()
{
    m_tools.clear();
    if (m_band)
        m_band->refresh();
}
