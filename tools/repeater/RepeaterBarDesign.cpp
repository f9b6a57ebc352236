/*
 * Holds the command repeater's bar as one constant table of bands and tools, handed out as a view
 * by RepeaterBarDesign. Rows are tied together by text alone: a tool belongs to the band it names,
 * and an openmenu tool leads to the pop-up named in its subBand. RepeaterEngine looks up the
 * toolbar and its transport tools by the same texts, so these names are shared between the files.
 */
#include "tools/repeater/RepeaterBarDesign.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"

namespace {

constexpr int Popup = CommandBand::Popup;
constexpr int Toolbar = CommandBand::Toolbar;
constexpr int Separator = CommandTool::Separator;

// A row with a kind and no key opens a band; the rows after it with the same band name are its
// tools. Toolbar tools rely on a picture and a hint, the pop-up rows on captions. In mnuCR the
// keys start, stop and pause must stay as they are: XportFeedback finds the tools by them, checks
// the one for the present state and copies its picture into the window's transport image. A
// changed key would leave that state without its mark and picture. Both openmenu rows name
// popOpen, so its band row has to keep that name as well.
const BarDesignRow kDesign[] = {
    {.band = "mnuCR", .kind = Toolbar},
    {.band = "mnuCR", .key = "new", .hint = "New Command Repeater File", .picture = "new"},
    {.band = "mnuCR", .key = "openmenu", .caption = "Open", .hint = "Open", .subBand = "popOpen", .menuOnly = true,
     .picture = "open"},
    {.band = "mnuCR", .key = "save", .hint = "Save Command Repeater File", .picture = "save"},
    {.band = "mnuCR", .key = "sep1", .type = Separator},
    {.band = "mnuCR", .key = "edit", .hint = "Close Edit", .picture = "edit"},
    {.band = "mnuCR", .key = "noedit", .hint = "Edit", .picture = "noedit"},
    {.band = "mnuCR", .key = "sep2", .type = Separator},
    {.band = "mnuCR", .key = "configrepeater", .hint = "Configure Repeater Settings", .picture = "configrepeater"},
    {.band = "mnuCR", .key = "sep3", .type = Separator},
    {.band = "mnuCR", .key = "start", .hint = "Start Repeater", .picture = "start"},
    {.band = "mnuCR", .key = "stop", .hint = "Stop Repeater", .picture = "stop"},
    {.band = "mnuCR", .key = "pause", .hint = "Pause Repeater", .picture = "pause"},
    {.band = "mnuCR", .key = "sep4", .type = Separator},
    {.band = "mnuCR", .key = "add", .hint = "Add", .picture = "add"},
    {.band = "mnuCR", .key = "remove", .hint = "Remove", .picture = "remove"},
    {.band = "mnuCR", .key = "sep5", .type = Separator},
    {.band = "mnuCR", .key = "up", .hint = "Move Up", .picture = "up"},
    {.band = "mnuCR", .key = "down", .hint = "Move Down", .picture = "down"},

    {.band = "popup", .kind = Popup},
    {.band = "popup", .key = "copy", .caption = "Copy", .picture = "copy"},
    {.band = "popup", .key = "paste", .caption = "Paste", .picture = "paste"},
    {.band = "popup", .key = "sep1", .type = Separator},
    {.band = "popup", .key = "new", .caption = "New", .picture = "new"},
    {.band = "popup", .key = "openmenu", .caption = "Open", .subBand = "popOpen", .picture = "open"},
    {.band = "popup", .key = "save", .caption = "Save", .picture = "save"},
    {.band = "popup", .key = "sep2", .type = Separator},
    {.band = "popup", .key = "configrepeater", .caption = "Configure Repeater Settings", .picture = "configrepeater"},
    {.band = "popup", .key = "sep3", .type = Separator},
    {.band = "popup", .key = "noedit", .caption = "Edit", .picture = "noedit"},
    {.band = "popup", .key = "edit", .caption = "Close Edit", .picture = "edit"},
    {.band = "popup", .key = "sep4", .type = Separator},
    {.band = "popup", .key = "start", .caption = "Start Repeater", .picture = "start"},
    {.band = "popup", .key = "stop", .caption = "Stop Repeater", .picture = "stop"},
    {.band = "popup", .key = "pause", .caption = "Pause Repeater", .picture = "pause"},
    {.band = "popup", .key = "sep5", .type = Separator},
    {.band = "popup", .key = "add", .caption = "Add", .picture = "add"},
    {.band = "popup", .key = "remove", .caption = "Remove", .picture = "remove"},
    {.band = "popup", .key = "up", .caption = "Move Up", .picture = "up"},
    {.band = "popup", .key = "down", .caption = "Move Down", .picture = "down"},
    {.band = "popup", .key = "sep6", .type = Separator},
    {.band = "popup", .key = "toolbox", .caption = "View Toolbox"},
    {.band = "popup", .key = "format", .caption = "Change Grid Format"},

    {.band = "popOpen", .kind = Popup, .caption = "Open"},
    {.band = "popOpen", .key = "open", .caption = "Open Command Repeater File", .picture = "open"},
    {.band = "popOpen", .key = "import", .caption = "Import Command Library File"},
    {.band = "popOpen", .key = "importvar", .caption = "Import Variable Manager File"},

    {.band = "popXport", .kind = Popup, .caption = "Repeater State"},
    {.band = "popXport", .key = "start", .caption = "Start Repeater", .picture = "start"},
    {.band = "popXport", .key = "stop", .caption = "Stop Repeater", .picture = "stop"},
    {.band = "popXport", .key = "pause", .caption = "Pause Repeater", .picture = "pause"},
};

} // namespace

// The span points into the static table and copies nothing, so it stays valid while the program
// runs. A row added to the table is included without a change here, as the length comes from the
// array.
std::span<const BarDesignRow> RepeaterBarDesign()
{
    return kDesign;
}
