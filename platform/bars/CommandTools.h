#pragma once

#include <QString>

#include <memory>
#include <vector>

class CommandBand;
class CommandTool;

// The tools of one band, in order. A tool is found by key (ignoring case) or by position
// counted from 0; a key or position the band does not hold raises an automation error.
class CommandTools
{
public:
    explicit CommandTools(CommandBand *band) : m_band(band) {}
    ~CommandTools();

    int count() const { return int(m_tools.size()); }
    CommandTool *item(int position) const;
    CommandTool *item(const QString &key) const;
    CommandTool *find(const QString &key) const; // nullptr when missing
    bool contains(const QString &key) const { return find(key) != nullptr; }

    // Inserts a copy of tool at position (count() appends) and returns the copy.
    CommandTool *insert(int position, const CommandTool &tool);
    // A new button (or other type) at the end; the usual way a window builds its bars.
    CommandTool *add(const QString &key, const QString &caption, int type = 0);
    void remove(int position);
    void clear();

private:
    CommandBand *m_band;
    std::vector<std::unique_ptr<CommandTool>> m_tools;
};
