/*
 * Turns a colour template into a language and colours of the line view, and keeps the session's
 * chosen template and the check marks of two menus in step with it. A choice runs through
 * COLOR_SYNTAX_SELECTION, which has SetColorSyntaxFilter install the template, stores its name in
 * the session on success and then redraws the marks from the stored name. Rebuilding the window's
 * menu leads back into the same path when a template is to be applied again or the user accepts a
 * new one.
 */
#include "session/display/SessionColorSyntax.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "foundation/clsFileIO.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/Prompts.h"
#include "session/core/SessionSteps.h"
#include "tools/converter/modColorSyntax.h"

namespace {

constexpr qint32 kNoColor = -1;

// A slot whose background is switched off yields kNoColor, whatever colour it still stores.
qint32 backOf(const ColorSlot &slot)
{
    return slot.BackColorEnabled ? slot.BackColor : kNoColor;
}

// Words are joined by line feeds with none at either end: "if" and then "else" give "if\nelse".
void appendWord(QString &list, const QString &word)
{
    if (!list.isEmpty())
        list += QLatin1Char('\n');
    list += word;
}

// Checks the tool whose Tag is the template (exactly), or "cs_none" when none is.
void checkTemplate(CommandBar *bar, const QString &file)
{
    if (!bar)
        return;
    CommandBand *band = bar->findBand(QStringLiteral("popSyntaxColor"));
    if (!band)
        return;
    bool any = false;
    CommandTools &tools = band->tools();
    for (int i = 0; i < tools.count(); ++i) {
        CommandTool *tool = tools.item(i);
        // An empty file matches no tool, not even one whose Tag is empty, so that case ends at
        // "cs_none" below.
        const bool on = !file.isEmpty() && tool->tag().toString() == file;
        tool->setChecked(on);
        any = any || on;
    }
    // When a template did match, the loop has already cleared the other tools of the band, so
    // "cs_none" needs no separate step.
    if (!any) {
        if (CommandTool *none = tools.find(QStringLiteral("cs_none")))
            none->setChecked(true);
    }
}

} // namespace

// Without a session the answer is the same empty text as for a session without a template, so
// callers need not tell the two apart.
QString SessionColorSyntax::sessionColorFile() const
{
    return m_core.session() ? m_core.session()->sSessionColorFile : QString();
}

bool SessionColorSyntax::SetColorSyntaxFilter(const QString &sFile)
{
    LineViewControl &rt = *m_core.widgets().RT;
    ColorSyntaxSettings cs;
    // A template that cannot be read switches highlighting off rather than leaving the previous
    // template's colours on the text.
    if (!RecallColorSyntaxFile(sFile, cs)) {
        rt.setColorHighlighting(false);
        return false;
    }
    // An exception anywhere during the installation ends in the same state as an unreadable file:
    // highlighting off and false returned.
    try {
        LineViewLanguage language;
        rt.setPlainComments(true);
        rt.setColorHighlighting(true);
        // With comments disabled the delimiters stay empty in the new language, and the view's
        // comment colours are left as they are. Strings are handled the same way below.
        if (cs.CommentsEnabled) {
            language.commentStart = cs.StartCommentDelimiter;
            language.commentEnd = cs.EndCommentDelimiter;
            rt.setColor(LineViewControl::CommentColor, cs.colors[5].ForeColor);
            rt.setColor(LineViewControl::CommentBackColor, backOf(cs.colors[5]));
        }
        if (cs.StringsEnabled) {
            language.stringDelimiters = cs.StringDelimeter;
            rt.setColor(LineViewControl::StringColor, cs.colors[4].ForeColor);
            rt.setColor(LineViewControl::StringBackColor, backOf(cs.colors[4]));
        }
        // Entries count from 1, and the first empty command ends the list.
        for (int i = 1; i <= ColorSyntaxSettings::kKeywords; ++i) {
            const ColorKeyword &word = cs.commands[std::size_t(i)];
            if (word.command.isEmpty())
                break;
            // The index picks the word list, and lists 1 to 3 are later coloured from cs.colors[1]
            // to cs.colors[3]. A word with any other index is left out of the language.
            switch (word.coloridx) {
            case 1: appendWord(language.keywords, word.command); break;
            case 2: appendWord(language.words2, word.command); break;
            case 3: appendWord(language.words3, word.command); break;
            default: break;
            }
        }
        const QString name = objFileIO.ExtractFileNameWOExtension(sFile);
        rt.registerLanguage(name, language);
        // The language is selected by the name it was just registered under, the file name without
        // its extension. A refusal is thrown so that the handler below switches highlighting off.
        if (!rt.setLanguage(name))
            throw std::runtime_error("language");
        // Numbers and operators get the session's foreground colour, or the view's text colour
        // when there is no session, because a template has no slot of its own for them here.
        const qint32 text = m_core.session() ? m_core.session()->lForegroundColor : rt.color(LineViewControl::TextColor);
        rt.setColor(LineViewControl::KeywordColor, cs.colors[1].ForeColor);
        rt.setColor(LineViewControl::NumberColor, text);
        rt.setColor(LineViewControl::OperatorColor, text);
        rt.setColor(LineViewControl::KeywordBackColor, backOf(cs.colors[1]));
        rt.setColor(LineViewControl::Words2Color, cs.colors[2].ForeColor);
        rt.setColor(LineViewControl::Words2BackColor, backOf(cs.colors[2]));
        rt.setColor(LineViewControl::Words3Color, cs.colors[3].ForeColor);
        rt.setColor(LineViewControl::Words3BackColor, backOf(cs.colors[3]));
        return true;
    } catch (...) {
        rt.setColorHighlighting(false);
        return false;
    }
}

QString SessionColorSyntax::COLOR_SYNTAX_SELECTION(const QString &sColorSyntax)
{
    if (!sColorSyntax.isEmpty()) {
        if (sColorSyntax.compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0) {
            sessionStep(m_core, [&] {
                if (m_core.session())
                    m_core.session()->sSessionColorFile.clear();
            });
            sessionStep(m_core, [&] { m_core.widgets().RT->setColorHighlighting(false); });
        } else {
            sessionStep(m_core, [&] {
                // The name is stored only once the template is installed, so a file that fails to
                // load does not become the session's choice.
                if (SetColorSyntaxFilter(sColorSyntax) && m_core.session())
                    m_core.session()->sSessionColorFile = sColorSyntax;
            });
        }
    }
    // The marks follow the stored name and not the argument, which is why an empty argument is
    // enough to refresh them.
    const QString file = sessionColorFile();
    const MainMenu &main = documentServices().mainMenu;
    sessionStep(m_core, [&] { checkTemplate(&main.bar(), file); });
    sessionStep(m_core, [&] { checkTemplate(m_core.widgets().abSession, file); });
    sessionStep(m_core, [&] { main.recalc(); });
    sessionStep(m_core, [&] { m_core.widgets().abSession->recalcLayout(); });
    return file;
}

void SessionColorSyntax::RebuildSessionColorSyntaxMenu(const QString &colorSyntaxFile)
{
    const QString cur = sessionColorFile();
    sessionStep(m_core, [&] {
        if (const auto &rebuild = documentServices().rebuildColorSyntaxMenu)
            rebuild(*m_core.widgets().abSession->band(QStringLiteral("popSyntaxColor")));
    });
    // For a session using template A, a call naming A or naming nothing applies A again, which
    // also sets the check marks in the rebuilt menu. A call naming B goes on to the question
    // below.
    if (!cur.isEmpty() && (cur == colorSyntaxFile || colorSyntaxFile.isEmpty())) {
        sessionStep(m_core, [&] { COLOR_SYNTAX_SELECTION(cur); });
        return;
    }
    // Only the active terminal session asks, so a window in the background does not put up the
    // same question.
    if (colorSyntaxFile.isEmpty() || DocumentRegistry.ActiveTerminalSession != m_core.document().number())
        return;
    sessionStep(m_core, [&] {
        const int answer = ui::prompts().msgBox(
            QStringLiteral("Do you want to apply this new or updated color \r\nsyntax template to this active "
                           "terminal session window?"),
            ui::vbQuestion | ui::vbYesNo, QStringLiteral("Apply Color Syntax Template"));
        if (answer == ui::vbYes)
            COLOR_SYNTAX_SELECTION(colorSyntaxFile);
    });
}
