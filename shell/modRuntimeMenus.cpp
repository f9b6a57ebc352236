/*
 * Refills menus whose entries depend on data known only at run time: the color syntax files in the
 * configuration folder and the macro table. Both functions remove the old entries, insert new ones
 * in front of the tools that close the band, and refresh the band. They differ on errors: the
 * color menu reports an exception in a message box, while the macro menu drops it and goes on with
 * its next stage.
 */
#include "shell/modRuntimeMenus.h"

#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "tools/converter/modColorSyntax.h"
#include "tools/library/MacroTableArray.h"

#include <memory>

namespace {

// Entries count from 1 and are added to these bases, so the first identifiers in use are 433 and
// 5001.
constexpr int kFirstColorSyntaxId = 432;
constexpr int kFirstMacroId = 5000;
constexpr int kMacroButtons = 10;

// Each call is a boundary of its own: an exception ends the step at that point, and the caller
// continues with the next statement.
template<typename F>
void passOver(F &&step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

// A slot needs both a name and a command to count; the first one lacking either ends the macro
// lists below.
bool filled(const MacroEntry &entry)
{
    return !entry.name.isEmpty() && !entry.command.isEmpty();
}

} // namespace

void RebuildColorSyntaxMenu(CommandBand &band)
{
    try {
        // When no list can be had, it is treated as empty: the old entries still go and none are
        // added.
        const QStringList files = ListAllColorFiles(objPreferences.ConfigurationDirectory).value_or(QStringList());
        CommandTools &tools = band.tools();
        // Runs from the back so that a removal does not shift the positions still to be visited.
        // The first and last tools are outside the range, and separators within it are kept.
        for (int position = tools.count() - 2; position >= 1; --position) {
            if (tools.item(position)->type() != CommandTool::Separator)
                tools.remove(position);
        }
        const std::unique_ptr<CommandTool> entry = CommandTool::create();
        for (int n = 1; n <= files.size(); ++n) {
            const QString &path = files.at(n - 1);
            const QString caption = objFileIO.ExtractFileNameWOExtension(path);
            entry->setIdentifier(kFirstColorSyntaxId + n);
            entry->setKey(QStringLiteral("colorsyntax") + QString::number(n));
            entry->setCaption(caption);
            entry->setEnabled(true);
            entry->setDescription(QStringLiteral("Color Syntax File: ") + caption);
            entry->setTag(path);
            // The count is read again for each insertion, which keeps the files in order: with
            // three tools the first entry goes to position 1, and with four the next goes to 2.
            tools.insert(tools.count() - 2, *entry);
        }
        band.refresh();
    } catch (const std::exception &e) {
        // An AutomationError carries its own description; for other exceptions the text of what()
        // is decoded from the local 8-bit encoding.
        const auto *error = dynamic_cast<const automation::AutomationError *>(&e);
        const QString description = error ? error->description() : QString::fromLocal8Bit(e.what());
        ui::prompts().msgBox(QStringLiteral("Error encountered: RebuildColorSyntaxMenu - \r\n") + description,
                             ui::vbOKOnly, QStringLiteral("DEBUG"));
    }
}

void RebuildMacroMenu(CommandBar &menu)
{
    CommandBand *popMacro = menu.findBand(QStringLiteral("popMacro"));
    CommandBand *tbMacros = menu.findBand(QStringLiteral("tbMacros"));
    const auto button = [&](int n) { return tbMacros->tool(QStringLiteral("macro") + QString::number(n)); };
    passOver([&] {
        CommandTools &tools = popMacro->tools();
        // Leaves the last two tools in place. With five tools the loop runs three times and
        // removes positions 2, 1 and 0, as the count falls with each removal.
        for (int times = tools.count() - 2; times > 0; --times)
            tools.remove(tools.count() - 3);
    });
    passOver([&] {
        for (int n = 1; n <= kMacroButtons; ++n) {
            const MacroEntry &slot = MacroTable[n];
            if (!filled(slot)) {
                // Hides this button and all after it, even if a later slot is filled: with slots
                // 1, 2 and 4 filled, only buttons 1 and 2 show. Each button has its own passOver,
                // so a failure on one does not keep the others visible.
                for (int rest = n; rest <= kMacroButtons; ++rest) {
                    passOver([&] {
                        button(rest)->setEnabled(false);
                        button(rest)->setVisible(false);
                    });
                }
                // Leaves only the lambda; the toolbar refresh and the popup rebuild below still
                // run.
                return;
            }
            button(n)->setToolTip(slot.name);
            button(n)->setEnabled(slot.enabled);
            button(n)->setVisible(true);
        }
    });
    passOver([&] { tbMacros->refresh(); });
    passOver([&] {
        const std::unique_ptr<CommandTool> entry = CommandTool::create();
        CommandTools &tools = popMacro->tools();
        // The popup covers the whole table, not just the ten toolbar slots, but stops at the same
        // first gap. A disabled macro is listed and greyed out.
        for (int n = 1; n <= MacroTableArray::kSlots; ++n) {
            const MacroEntry &slot = MacroTable[n];
            if (!filled(slot))
                break;
            entry->setIdentifier(kFirstMacroId + n);
            entry->setKey(QStringLiteral("macro") + QString::number(n));
            entry->setCaption(slot.name);
            entry->setEnabled(slot.enabled);
            entry->setDescription(QStringLiteral("Macro ") + QString::number(n) + QStringLiteral(" [ ") + slot.name
                                  + QStringLiteral(" ]"));
            entry->setCategory(QStringLiteral("Macros"));
            tools.insert(tools.count() - 2, *entry);
        }
    });
    passOver([&] {
        popMacro->refresh();
        menu.recalcLayout();
    });
}
