/*
 * Saves the program preferences as an XML document and reads them back. Saving gathers values from
 * the shared objPreferences object, the live menu and toolbar controls and a main window callback,
 * builds the document in memory and only then writes the file. Loading walks the node tree and
 * puts each value straight back into those same places, so whatever was read before an error stays
 * applied. The main window must have filled in its links before a save, and before loading a file
 * with toolbar or quick connect data. Helpers throw; the two public methods at the end catch, tell
 * the user and record the failure.
 */
#include "preferences/cXMLSettings.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/ProgramLocations.h"
#include "foundation/XmlNode.h"
#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Variant.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/MainWindowLinks.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/modErrorText.h"

#include <QDomDocument>

#include <exception>
#include <vector>

using automation::AutomationError;

namespace {

// The bands whose docking state is saved. Reader::toolbars() has its own table pairing these five
// bands with their View menu entries, so a band added here needs a row there to get its check mark
// updated.
const char *const kToolbarBands[] = {"tbRecentSessions", "tbQuickConnect", "tbWindowStates", "tbMacros", "tbFind"};

// Throws when no menu is linked, so callers can use the reference without a test. The exception
// ends the whole save or load in progress.
CommandBar &menuControl()
{
    CommandBar *bar = mainWindowLinks().menu.data();
    if (!bar)
        throw AutomationError(automation::Errors::ObjectVariableNotSet);
    return *bar;
}

// Callers use the returned pointer at once, so the key has to name a tool that exists on the quick
// connect band.
CommandTool *quickTool(const char *key)
{
    return menuControl().tool(QStringLiteral("tbQuickConnect"), QString::fromLatin1(key));
}

// Lists are walked with a 16-bit index.
int checkedCount(qsizetype count)
{
    // The limit is the largest signed 16-bit number: 32767 entries pass, 32768 raise Overflow.
    // Testing before the cast also means the narrowing to int cannot lose anything. During a save
    // the exception comes before the file is touched.
    if (count > 32767)
        throw AutomationError(automation::Errors::Overflow);
    return int(count);
}

// ---- writing ----------------------------------------------------------------------

class Writer
{
public:
    // Only a reference is kept, so the document must outlive the Writer.
    explicit Writer(QDomDocument &doc) : m_doc(doc) {}

    // A QDomElement is a handle to a shared node, so the returned copy refers to the element just
    // attached, and children added to it later still end up in the document.
    QDomElement group(QDomElement &parent, const QString &name)
    {
        QDomElement e = m_doc.createElement(name);
        parent.appendChild(e);
        return e;
    }
    void text(QDomElement &parent, const QString &name, const QString &value)
    {
        QDomElement e = m_doc.createElement(name);
        // An empty value gets no text node, but the element itself is still written, so loading
        // meets the name and takes the value as present.
        if (!value.isEmpty())
            e.appendChild(m_doc.createTextNode(value));
        parent.appendChild(e);
    }
    // The qint64 parameter takes all the narrower integer settings without loss, and
    // QString::number writes plain digits whatever the user's locale.
    void number(QDomElement &parent, const QString &name, qint64 value) { text(parent, name, QString::number(value)); }
    void flag(QDomElement &parent, const QString &name, bool value)
    {
        // These words are what toBool() passes to CBool on loading, so they must stay in a form
        // that conversion accepts.
        text(parent, name, value ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // One child per entry, empty entries left out unless keepEmpty.
    void list(QDomElement &parent, const QString &name, const QString &itemName, const QStringList &items,
              bool keepEmpty = false)
    {
        // The container is created before the entries are looked at, so an empty list still leaves
        // an empty element. On loading that element replaces the list in memory, while a missing
        // one would leave the old list standing.
        QDomElement e = group(parent, name);
        const int n = checkedCount(items.size());
        for (int i = 0; i < n; ++i) {
            // With the items "a", "" and "b", two children are written by default and three with
            // keepEmpty.
            if (keepEmpty || !items.at(i).isEmpty())
                text(e, itemName, items.at(i));
        }
    }
    // Saves the entries of a drop-down, not its current text or selection. Blank entries are
    // dropped because list() is called without keepEmpty.
    void comboList(QDomElement &parent, const QString &name, const QString &itemName, CommandTool *tool)
    {
        QStringList items;
        const int n = checkedCount(tool->listCount());
        for (int i = 0; i < n; ++i)
            items << tool->listText(i);
        list(parent, name, itemName, items);
    }

private:
    QDomDocument &m_doc;
};

// Fills the settings element group by group. It throws if the menu or the quick connect callback
// is not linked, so it can only run while the main window's controls exist.
void buildSettings(Writer &w, QDomElement &settings)
{
    clsProgramPreferences &p = objPreferences;

    QDomElement user = w.group(settings, QStringLiteral("UserSettings"));
    w.number(user, QStringLiteral("Splash"), p.Splash);
    w.number(user, QStringLiteral("OpenLast"), p.OpenLast);
    w.number(user, QStringLiteral("AutoResize"), p.AutoResize);
    w.number(user, QStringLiteral("LastKnownResize"), p.LastKnownResize);
    w.text(user, QStringLiteral("LastSessionFile"), p.LastSessionFile);
    w.number(user, QStringLiteral("FormMemory"), p.FormMemory);
    w.text(user, QStringLiteral("SessionDirectory"), p.SessionDirectory);
    w.text(user, QStringLiteral("ScriptsDirectory"), p.ScriptsDirectory);
    w.number(user, QStringLiteral("AssociateTERMINALExtension"), p.AssociateTERMINALExtension);
    w.number(user, QStringLiteral("AssociateFTPExtension"), p.AssociateFTPExtension);
    w.flag(user, QStringLiteral("BetaUpdate"), p.BetaUpdate);
    w.flag(user, QStringLiteral("LineApproval"), p.LineApproval);
    w.flag(user, QStringLiteral("MultiInstance"), p.MultiInstance);
    w.flag(user, QStringLiteral("MenuFontBold"), p.MenuFontBold);
    w.flag(user, QStringLiteral("MenuFontItalic"), p.MenuFontItalic);
    w.text(user, QStringLiteral("MenuFontName"), p.MenuFontName);
    w.number(user, QStringLiteral("MenuFontSize"), p.MenuFontSize);
    w.flag(user, QStringLiteral("MenuFontSystem"), p.MenuFontSystem);

    QDomElement files = w.group(settings, QStringLiteral("FileMapping"));
    w.text(files, QStringLiteral("FileMacros"), p.FileMacros);
    w.text(files, QStringLiteral("FileCommandLibrary"), p.FileCommandLibrary);
    w.text(files, QStringLiteral("FileVariableManager"), p.FileVariableManager);
    w.text(files, QStringLiteral("FileCommandRepeater"), p.FileCommandRepeater);
    w.text(files, QStringLiteral("FileCustomData"), p.FileCustomData);

    QDomElement tools = w.group(settings, QStringLiteral("ToolsSettings"));
    w.flag(tools, QStringLiteral("VariableManagerEnabled"), p.VariableManagerEnabled);
    w.flag(tools, QStringLiteral("VariableManagerToolboxHidden"), p.VariableManagerToolboxHidden);
    w.flag(tools, QStringLiteral("DataConverterEnabled"), p.DataConverterEnabled);
    w.number(tools, QStringLiteral("DataConverterFormat"), p.DataConverterFormat);
    w.number(tools, QStringLiteral("DataConverterGroupBytes"), p.DataConverterGroupBytes);
    w.flag(tools, QStringLiteral("CommandLibraryToolboxHidden"), p.CommandLibraryToolboxHidden);
    w.flag(tools, QStringLiteral("CommandRepeaterToolboxHidden"), p.CommandRepeaterToolboxHidden);
    w.flag(tools, QStringLiteral("StatusBarInvisible"), p.StatusBarInvisible);
    w.flag(tools, QStringLiteral("ToolboxInvisible"), p.ToolboxInvisible);
    // An unset value is written like an empty list, so after a save and a load it comes back as
    // set but empty. Empty node texts are kept here, and the reader takes them back as they are.
    w.list(tools, QStringLiteral("SessionManagerExpanded"), QStringLiteral("node"),
           p.SessionManagerExpanded.value_or(QStringList()), true);

    QDomElement manager = w.group(settings, QStringLiteral("SessionManager"));
    w.flag(manager, QStringLiteral("HideFTP"), p.SessionManager.HideFTP);
    w.flag(manager, QStringLiteral("HideIP"), p.SessionManager.HideIP);
    w.flag(manager, QStringLiteral("HideTERM"), p.SessionManager.HideTERM);
    w.flag(manager, QStringLiteral("HideWEB"), p.SessionManager.HideWEB);
    w.number(manager, QStringLiteral("SessionLayout"), p.SessionManager.SessionLayout);

    QDomElement states = w.group(settings, QStringLiteral("WindowStates"));
    // Slots are numbered from 1, not 0, and the same number goes into the index attribute.
    for (qint16 n = 1; n <= 5; ++n) {
        const clsWindowSlot *slot = p.GetWindowsSlot(n);
        // A slot without a name counts as unused and is left out. Loading then does not touch that
        // slot.
        if (slot->Name.isEmpty())
            continue;
        QDomElement state = w.group(states, QStringLiteral("WindowState"));
        // The number is stored because unused slots leave gaps: with only slots 1 and 4 named, two
        // elements are written, and the index sends the second one back to slot 4 rather than 2.
        state.setAttribute(QStringLiteral("index"), QString::number(n));
        w.number(state, QStringLiteral("Height"), slot->Height);
        w.number(state, QStringLiteral("Left"), slot->Left);
        w.text(state, QStringLiteral("sName"), slot->Name);
        w.number(state, QStringLiteral("Top"), slot->Top);
        w.number(state, QStringLiteral("Width"), slot->Width);
        w.number(state, QStringLiteral("WindowState"), slot->WindowState);
    }

    QDomElement quick = w.group(settings, QStringLiteral("QuickConnect"));
    const auto &selected = mainWindowLinks().selectedQuickConnectMethod;
    // The selected method is known only through this callback. Without it the save stops here
    // instead of writing a file that lacks the choice.
    if (!selected)
        throw AutomationError(automation::Errors::ObjectVariableNotSet);
    w.number(quick, QStringLiteral("qcSelected"), selected());
    w.text(quick, QStringLiteral("qcComPort"), quickTool("QCComPort")->text());
    w.text(quick, QStringLiteral("qcComBaud"), quickTool("QCComBaud")->text());
    w.text(quick, QStringLiteral("qcComParity"), quickTool("QCComParity")->text());
    w.text(quick, QStringLiteral("qcComDataBits"), quickTool("QCComData")->text());
    w.text(quick, QStringLiteral("qcComStopBits"), quickTool("QCComStop")->text());
    // Saves the position in the list, not the text, so the number fits only while the list keeps
    // its order. The reader tolerates a position the list refuses.
    w.number(quick, QStringLiteral("qcTerminalEmulation"), qint16(quickTool("QCTerminalEmulation")->listIndex()));
    w.comboList(quick, QStringLiteral("TelnetHosts"), QStringLiteral("Host"), quickTool("QCTelnet"));
    w.comboList(quick, QStringLiteral("SSHHosts"), QStringLiteral("Host"), quickTool("QCSSH"));
    w.comboList(quick, QStringLiteral("WebHosts"), QStringLiteral("Host"), quickTool("QCWeb"));
    CommandTool *modem = quickTool("QCModemSelect");
    const int modemIndex = modem->listIndex();
    // Saves the data value attached to the chosen modem rather than its position, so the reader
    // can find it again in a list whose order has changed. A negative index means no selection,
    // and 0 is written for it.
    w.number(quick, QStringLiteral("qcModemIndex"), modemIndex >= 0 ? modem->itemData(modemIndex) : 0);
    w.text(quick, QStringLiteral("qcModemName"), modem->text());
    w.text(quick, QStringLiteral("qcModemDial"), quickTool("QCModemDial")->text());

    // A command made only of blanks becomes empty here and is then dropped by list(). Other
    // commands keep their outer spaces: " ls " is saved unchanged, while "   " is not saved at
    // all.
    QStringList commands;
    for (const QString &c : p.GlobalCommands)
        commands << (c.trimmed().isEmpty() ? QString() : c);
    w.list(settings, QStringLiteral("GlobalCommands"), QStringLiteral("GlobalCommand"), commands);
    w.list(settings, QStringLiteral("RecentSessions"), QStringLiteral("RecentSession"), p.RecentSessions);

    QDomElement toolbars = w.group(settings, QStringLiteral("Toolbars"));
    for (const char *name : kToolbarBands) {
        CommandBand *band = menuControl().band(QString::fromLatin1(name));
        QDomElement tb = w.group(toolbars, QStringLiteral("toolbar"));
        // Name has to come first: the reader applies the values that follow to the band named
        // last.
        w.text(tb, QStringLiteral("Name"), QString::fromLatin1(name));
        w.number(tb, QStringLiteral("DockingArea"), qint32(band->dockingArea()));
        w.number(tb, QStringLiteral("DockingOffset"), qint32(band->dockingOffset()));
        w.number(tb, QStringLiteral("DockLine"), qint16(band->dockLine()));
        w.flag(tb, QStringLiteral("Visible"), band->visible());
    }

    QDomElement raw = w.group(settings, QStringLiteral("rawdata"));
    w.text(raw, QStringLiteral("filepath"), p.RawDataFilePath);
    w.number(raw, QStringLiteral("datarate"), p.RawDataRate);
    w.number(raw, QStringLiteral("databytes"), p.RawDataBytes);
    QDomElement transfer = w.group(settings, QStringLiteral("filetransfer"));
    w.text(transfer, QStringLiteral("textfilepath"), p.TransmitTextFilePath);
    w.text(transfer, QStringLiteral("rawfilepath"), p.TransmitRawFilePath);

    w.list(settings, QStringLiteral("LoadSessionsOnStartup"), QStringLiteral("Session"), p.LoadSessionsOnStartup);
    // Only the entries of the search box are saved; the reader shows the first of them as the
    // current text.
    w.comboList(settings, QStringLiteral("SearchHistory"), QStringLiteral("SearchItem"),
                menuControl().tool(QStringLiteral("tbFind"), QStringLiteral("findtext")));
}

// ---- reading ----------------------------------------------------------------------

// The children of a node the reader walks; a child that is not an element ends the read.
const std::vector<XmlNode> &elements(const XmlNode &node)
{
    // The whole list is checked before the caller gets it, so one bad child stops the read before
    // any of its siblings is applied. Groups that were read earlier keep their new values.
    for (const XmlNode &child : node.children()) {
        if (!child.isElement())
            throw AutomationError(automation::Errors::TypeMismatch,
                                  QStringLiteral("Node %1 below <%2> is not an element").arg(child.name(), node.localName()));
    }
    return node.children();
}

// Element names are compared without regard to case, so "UserSettings" and "usersettings" are the
// same. The literals compared with this result must therefore be all lower case, or they can never
// match.
QString lower(const XmlNode &node)
{
    return node.localName().toLower();
}

qint16 toInt16(const XmlNode &n) { return automation::CInt(automation::Variant(n.text())); }
qint32 toInt32(const XmlNode &n) { return automation::CLng(automation::Variant(n.text())); }
bool toBool(const XmlNode &n) { return automation::CBool(automation::Variant(n.text())); }
// These two run the text through leadingNumber first, while toInt16() and toInt32() above hand all
// of it to the conversion. The automation:: qualifier is needed, because the plain names are the
// node versions above.
qint16 leading16(const XmlNode &n) { return automation::toInt16(automation::leadingNumber(n.text())); }
qint32 leading32(const XmlNode &n) { return automation::toInt32(automation::leadingNumber(n.text())); }
// The folder rules below search for forward slashes, so a path has to pass through here before
// they are applied.
QString path(const XmlNode &n) { return clsFileIO::toLinuxPath(n.text()); }

// The folders that older installations kept beside the program move to the data folder.
QString sessionRule(QString value)
{
    // Replaces the old folder wherever it occurs, matching case. If the program folder were
    // /opt/app, "/opt/app/SESSIONS/a" would become the data folder followed by "/Sessions/a". A
    // path without the old folder comes back unchanged, so the rule can be run over values of any
    // origin.
    return value.replace(clsProgramPreferences::programFolder() + QStringLiteral("/SESSIONS"),
                         ApplicationDataDirectory + QStringLiteral("/Sessions"));
}

QString scriptsRule(QString value)
{
    return value.replace(clsProgramPreferences::programFolder() + QStringLiteral("/SCRIPTS"),
                         ApplicationDataDirectory + QStringLiteral("/Scripts"));
}

QString configRule(QString value)
{
    // The target is the configuration folder itself, with no subfolder added: a file "x.xml" in
    // the old CONFIG folder ends up directly in ConfigurationDirectory. That setting must hold its
    // final value before a load starts.
    return value.replace(clsProgramPreferences::programFolder() + QStringLiteral("/CONFIG"),
                         objPreferences.ConfigurationDirectory);
}

// Walks the document once and applies each value as it is met, with no staging copy and no way
// back. Unknown names are mostly passed over, so files with extra elements can still be read. Use
// a new object for each load, since it remembers the last toolbar band.
class Reader
{
public:
    void root(const XmlNode &root)
    {
        // Children are handled in file order, so the product name is checked ahead of the settings
        // only when the header stands first.
        for (const XmlNode &child : elements(root)) {
            const QString name = lower(child);
            if (name == QLatin1String("header"))
                header(child);
            else if (name == QLatin1String("settings"))
                settings(child);
        }
        // Runs after all groups, so it also moves values the file did not mention and that still
        // point into the program folder. An exception in a group skips this step.
        rewriteOldFolders();
    }

private:
    void header(const XmlNode &node)
    {
        for (const XmlNode &child : elements(node)) {
            if (lower(child) == QLatin1String("name"))
                DocumentFileHeader::checkProductName(child.text());
        }
    }

    void settings(const XmlNode &node)
    {
        for (const XmlNode &group : elements(node)) {
            const QString name = lower(group);
            if (name == QLatin1String("usersettings"))
                userSettings(group);
            else if (name == QLatin1String("filemapping"))
                fileMapping(group);
            else if (name == QLatin1String("toolssettings"))
                toolsSettings(group);
            else if (name == QLatin1String("sessionmanager"))
                sessionManager(group);
            else if (name == QLatin1String("windowstates"))
                windowStates(group);
            else if (name == QLatin1String("quickconnect"))
                quickConnect(group);
            else if (name == QLatin1String("globalcommands"))
                objPreferences.GlobalCommands = texts(group, false);
            else if (name == QLatin1String("recentsessions")) {
                // The list is replaced, not extended. Entries are converted to Linux paths first,
                // as sessionRule() expects.
                objPreferences.RecentSessions = texts(group, true);
                // rewriteOldFolders() handles single paths only, so the entries of this list are
                // moved here.
                for (QString &entry : objPreferences.RecentSessions)
                    entry = sessionRule(entry);
            }
            else if (name == QLatin1String("loadsessionsonstartup"))
                objPreferences.LoadSessionsOnStartup = texts(group, true);
            else if (name == QLatin1String("toolbars"))
                toolbars(group);
            else if (name == QLatin1String("rawdata"))
                rawData(group);
            else if (name == QLatin1String("filetransfer"))
                fileTransfer(group);
            else if (name == QLatin1String("searchhistory"))
                searchHistory(group);
        }
    }

    // Only elements found in the file change a setting. One that is absent leaves the value that
    // was there before, so defaults must be in place before the load.
    void userSettings(const XmlNode &group)
    {
        clsProgramPreferences &p = objPreferences;
        for (const XmlNode &c : elements(group)) {
            const QString n = lower(c);
            if (n == QLatin1String("splash")) p.Splash = toInt16(c);
            else if (n == QLatin1String("openlast")) p.OpenLast = toInt16(c);
            else if (n == QLatin1String("autoresize")) p.AutoResize = toInt16(c);
            else if (n == QLatin1String("lastknownresize")) p.LastKnownResize = toInt16(c);
            else if (n == QLatin1String("lastsessionfile")) p.LastSessionFile = path(c);
            else if (n == QLatin1String("formmemory")) p.FormMemory = toInt16(c);
            else if (n == QLatin1String("sessiondirectory")) {
                // The path is moved before the existence test, because the old folder may be gone
                // while the new one exists. If the moved folder does not exist either, the current
                // directory setting stays.
                const QString folder = sessionRule(path(c));
                if (objFileIO.DirectoryExists(folder))
                    p.SessionDirectory = folder;
            } else if (n == QLatin1String("scriptsdirectory")) {
                // Judged by its new place too, with the scripts rule in place of the sessions
                // rule.
                const QString folder = scriptsRule(path(c));
                if (objFileIO.DirectoryExists(folder))
                    p.ScriptsDirectory = folder;
            } else if (n == QLatin1String("logdirectory")) {
                // Log folders have no old place to move from, so only the existence test applies.
                const QString folder = path(c);
                if (objFileIO.DirectoryExists(folder))
                    p.LogDirectory = folder;
            } else if (n == QLatin1String("associateterminalextension")) p.AssociateTERMINALExtension = toInt16(c);
            else if (n == QLatin1String("associateftpextension")) p.AssociateFTPExtension = toInt16(c);
            else if (n == QLatin1String("betaupdate")) p.BetaUpdate = toBool(c);
            else if (n == QLatin1String("lineapproval")) p.LineApproval = toBool(c);
            else if (n == QLatin1String("multiinstance")) p.MultiInstance = toBool(c);
            else if (n == QLatin1String("menufontbold")) p.MenuFontBold = toBool(c);
            else if (n == QLatin1String("menufontitalic")) p.MenuFontItalic = toBool(c);
            else if (n == QLatin1String("menufontname")) p.MenuFontName = c.text();
            else if (n == QLatin1String("menufontsize")) p.MenuFontSize = leading16(c);
            else if (n == QLatin1String("menufontsystem")) p.MenuFontSystem = toBool(c);
        }
    }

    // The paths are stored without testing that the files exist. Their move out of the old CONFIG
    // folder comes later, in rewriteOldFolders().
    void fileMapping(const XmlNode &group)
    {
        clsProgramPreferences &p = objPreferences;
        for (const XmlNode &c : elements(group)) {
            const QString n = lower(c);
            if (n == QLatin1String("filemacros")) p.FileMacros = path(c);
            else if (n == QLatin1String("filecommandlibrary")) p.FileCommandLibrary = path(c);
            else if (n == QLatin1String("filevariablemanager")) p.FileVariableManager = path(c);
            else if (n == QLatin1String("filecommandrepeater")) p.FileCommandRepeater = path(c);
            else if (n == QLatin1String("filecustomdata")) p.FileCustomData = path(c);
        }
    }

    void toolsSettings(const XmlNode &group)
    {
        clsProgramPreferences &p = objPreferences;
        for (const XmlNode &c : elements(group)) {
            const QString n = lower(c);
            if (n == QLatin1String("variablemanagerenabled")) p.VariableManagerEnabled = toBool(c);
            else if (n == QLatin1String("variablemanagertoolboxhidden")) p.VariableManagerToolboxHidden = toBool(c);
            else if (n == QLatin1String("dataconverterenabled")) p.DataConverterEnabled = toBool(c);
            else if (n == QLatin1String("dataconverterformat")) p.DataConverterFormat = toInt16(c);
            else if (n == QLatin1String("dataconvertergroupbytes")) p.DataConverterGroupBytes = toInt16(c);
            else if (n == QLatin1String("commandlibrarytoolboxhidden")) p.CommandLibraryToolboxHidden = toBool(c);
            else if (n == QLatin1String("commandrepeatertoolboxhidden")) p.CommandRepeaterToolboxHidden = toBool(c);
            else if (n == QLatin1String("statusbarinvisible")) p.StatusBarInvisible = toBool(c);
            else if (n == QLatin1String("toolboxinvisible")) p.ToolboxInvisible = toBool(c);
            else if (n == QLatin1String("sessionmanagerexpanded")) {
                QStringList nodes;
                // Assigning the empty list gives the optional a value, which the append through ->
                // below requires, and discards earlier nodes. An element without nodes therefore
                // means "nothing expanded", which differs from the unset state left when the
                // element is missing.
                p.SessionManagerExpanded = nodes;
                for (const XmlNode &item : elements(c)) {
                    if (lower(item) == QLatin1String("node"))
                        p.SessionManagerExpanded->append(item.text());
                }
            }
        }
    }

    // Unlike the other groups, this one reports a name it does not know. Each unknown element
    // brings up its own message, and reading then goes on with the next.
    void sessionManager(const XmlNode &group)
    {
        clsSessionManagerSettings &s = objPreferences.SessionManager;
        for (const XmlNode &c : elements(group)) {
            const QString n = lower(c);
            if (n == QLatin1String("hideftp")) s.HideFTP = toBool(c);
            else if (n == QLatin1String("hideip")) s.HideIP = toBool(c);
            else if (n == QLatin1String("hideterm")) s.HideTERM = toBool(c);
            else if (n == QLatin1String("hideweb")) s.HideWEB = toBool(c);
            else if (n == QLatin1String("sessionlayout")) s.SessionLayout = toInt16(c);
            else
                ui::prompts().msgBox(QStringLiteral("Unknown XML Member of [SessionManager] : ") + c.localName(),
                                     ui::vbOKOnly, QStringLiteral("Zelmor"));
        }
    }

    void windowStates(const XmlNode &group)
    {
        for (const XmlNode &state : elements(group)) {
            // Without an index nothing tells which slot the values belong to, so the element is
            // skipped.
            if (lower(state) != QLatin1String("windowstate") || !state.hasAttribute(u"index"))
                continue;
            const qint16 index = automation::CInt(automation::Variant(
                state.attribute(u"index")));
            clsWindowSlot *slot = objPreferences.GetWindowsSlot(index);
            for (const XmlNode &c : elements(state)) {
                const QString n = lower(c);
                // Names are sorted out before the slot is tested, so unknown children are ignored
                // even when the index has no slot. Only a known value with nowhere to go raises
                // the error below.
                const bool known = n == QLatin1String("height") || n == QLatin1String("left") || n == QLatin1String("sname")
                    || n == QLatin1String("top") || n == QLatin1String("width") || n == QLatin1String("windowstate");
                if (!known)
                    continue;
                if (!slot)
                    throw AutomationError(automation::Errors::ObjectVariableNotSet,
                                          QStringLiteral("There is no window slot %1").arg(index));
                // The last else stands for "windowstate" and relies on the known test above. A
                // name added there without a branch of its own here would be written into
                // WindowState.
                if (n == QLatin1String("height")) slot->Height = toInt32(c);
                else if (n == QLatin1String("left")) slot->Left = toInt32(c);
                else if (n == QLatin1String("sname")) slot->Name = c.text();
                else if (n == QLatin1String("top")) slot->Top = toInt32(c);
                else if (n == QLatin1String("width")) slot->Width = toInt32(c);
                else slot->WindowState = toInt16(c);
            }
        }
    }

    void hostList(const XmlNode &group, const char *key)
    {
        CommandTool *tool = quickTool(key);
        // Clearing first makes the saved hosts replace the current ones instead of joining them.
        tool->clearList();
        for (const XmlNode &c : elements(group)) {
            if (lower(c) == QLatin1String("host"))
                tool->addItem(c.text());
        }
        // Selects the first host, since the file does not say which one was chosen. An empty list
        // has no position 0, so it is left without a selection.
        if (tool->listCount() > 0)
            tool->setListIndex(0);
    }

    void quickConnect(const XmlNode &group)
    {
        for (const XmlNode &c : elements(group)) {
            const QString n = lower(c);
            if (n == QLatin1String("qcselected")) {
                const auto &select = mainWindowLinks().selectQuickConnectMethod;
                // Checked only when the file holds this element, so a file without it loads even
                // if the callback is not linked.
                if (!select)
                    throw AutomationError(automation::Errors::ObjectVariableNotSet);
                qint32 method = leading32(c);
                select(method);
            } else if (n == QLatin1String("qccomport")) quickTool("QCComPort")->setText(c.text());
            else if (n == QLatin1String("qccombaud")) quickTool("QCComBaud")->setText(c.text());
            else if (n == QLatin1String("qccomparity")) quickTool("QCComParity")->setText(c.text());
            else if (n == QLatin1String("qccomdatabits")) quickTool("QCComData")->setText(c.text());
            else if (n == QLatin1String("qccomstopbits")) quickTool("QCComStop")->setText(c.text());
            else if (n == QLatin1String("qcmodemdial")) quickTool("QCModemDial")->setText(c.text());
            else if (n == QLatin1String("qcterminalemulation")) {
                // The try also covers the conversion of the text, so an error there is passed over
                // as well. Without it, one outdated position would end the whole load.
                try {
                    quickTool("QCTerminalEmulation")->setListIndex(toInt16(c));
                } catch (const std::exception &) {
                    // A position the list does not have leaves the choice as it is.
                }
            } else if (n == QLatin1String("telnethosts")) hostList(c, "QCTelnet");
            else if (n == QLatin1String("sshhosts")) hostList(c, "QCSSH");
            else if (n == QLatin1String("webhosts")) hostList(c, "QCWeb");
            else if (n == QLatin1String("qcmodemindex")) {
                const qint16 wanted = leading16(c);
                CommandTool *modem = quickTool("QCModemSelect");
                for (int i = 0; i < modem->listCount(); ++i) {
                    // Looks for the saved data value, not a position: with entries holding 3, 7
                    // and 9, a wanted 7 selects index 1. The first match wins, and without a match
                    // the selection stays as it was.
                    if (modem->itemData(i) == wanted) {
                        modem->setListIndex(i);
                        break;
                    }
                }
            }
        }
    }

    // Takes every child whatever its name, and keeps empty texts. With paths set, each text is
    // converted to a Linux path; commands must be read without it, or their text could be altered.
    QStringList texts(const XmlNode &group, bool paths)
    {
        QStringList list;
        for (const XmlNode &c : elements(group))
            list << (paths ? path(c) : c.text());
        return list;
    }

    void toolbars(const XmlNode &group)
    {
        CommandBar &bar = menuControl();
        for (const XmlNode &tb : elements(group)) {
            if (lower(tb) != QLatin1String("toolbar"))
                continue;
            for (const XmlNode &c : elements(tb)) {
                const QString n = lower(c);
                if (n == QLatin1String("name")) {
                    m_bandName = c.text();
                    continue;
                }
                // Values that come before any name have no band to go to and are skipped.
                if (m_bandName.isEmpty())
                    continue;
                if (n == QLatin1String("dockingarea")) bar.band(m_bandName)->setDockingArea(toInt32(c));
                else if (n == QLatin1String("dockingoffset")) bar.band(m_bandName)->setDockingOffset(toInt32(c));
                else if (n == QLatin1String("dockline")) bar.band(m_bandName)->setDockLine(toInt16(c));
                else if (n == QLatin1String("visible")) bar.band(m_bandName)->setVisible(toBool(c));
            }
            // Pairs each entry of the View menu with the band it shows or hides.
            const struct {
                const char *tool;
                const char *band;
            } checks[] = {{"toolbarrecent", "tbRecentSessions"},
                          {"toolbarquickconnect", "tbQuickConnect"},
                          {"toolbarwindowstate", "tbWindowStates"},
                          {"toolbarmacros", "tbMacros"},
                          {"toolbarfind", "tbFind"}};
            // The check marks are taken from the bands themselves, not from the file, so they are
            // also right for bands the file leaves out. This is repeated after each toolbar
            // element.
            for (const auto &check : checks) {
                bar.tool(QStringLiteral("popView"), QString::fromLatin1(check.tool))
                    ->setChecked(bar.band(QString::fromLatin1(check.band))->visible());
            }
            // Comes after the docking values and visibility of this toolbar are set, so the layout
            // is worked out from the complete set.
            bar.recalcLayout();
        }
    }

    void rawData(const XmlNode &group)
    {
        for (const XmlNode &c : elements(group)) {
            const QString n = lower(c);
            if (n == QLatin1String("filepath")) objPreferences.RawDataFilePath = path(c);
            else if (n == QLatin1String("datarate")) objPreferences.RawDataRate = toInt32(c);
            else if (n == QLatin1String("databytes")) objPreferences.RawDataBytes = toInt32(c);
        }
    }

    void fileTransfer(const XmlNode &group)
    {
        for (const XmlNode &c : elements(group)) {
            const QString n = lower(c);
            if (n == QLatin1String("textfilepath")) objPreferences.TransmitTextFilePath = path(c);
            else if (n == QLatin1String("rawfilepath")) objPreferences.TransmitRawFilePath = path(c);
        }
    }

    void searchHistory(const XmlNode &group)
    {
        // The box is not cleared first, so entries it already holds stay beside the loaded ones.
        CommandTool *find = menuControl().tool(QStringLiteral("tbFind"), QStringLiteral("findtext"));
        for (const XmlNode &c : elements(group)) {
            if (lower(c) == QLatin1String("searchitem") && !c.text().isEmpty())
                find->addItem(c.text());
        }
        // Puts the first entry into the box as its text; with no entries the text is left alone.
        if (find->listCount() > 0)
            find->setText(find->listText(0));
    }

    // Moves single paths that still point into the program folder. LastSessionFile and the mapped
    // files are moved only here, while the two directories have already been through their rule if
    // the file named them. Nothing tests whether the new paths exist.
    void rewriteOldFolders()
    {
        clsProgramPreferences &p = objPreferences;
        p.LastSessionFile = sessionRule(p.LastSessionFile);
        p.SessionDirectory = sessionRule(p.SessionDirectory);
        p.ScriptsDirectory = scriptsRule(p.ScriptsDirectory);
        // The loop goes over pointers so that each setting is changed in place. A new mapped file
        // must be added to this list to be moved as well.
        for (QString *file : {&p.FileMacros, &p.FileCommandLibrary, &p.FileVariableManager,
                              &p.FileCommandRepeater, &p.FileCustomData})
            *file = configRule(*file);
    }

    // The band name read last. It stays in force from one toolbar element to the next until
    // another name replaces it.
    QString m_bandName;
};

} // namespace

// Returns true only after the file has been written. Any standard exception is shown to the user
// and turned into false, so callers need no try of their own.
bool cXMLSettings::SaveXMLPreferences(const QString &path)
{
    try {
        QDomDocument doc;
        QDomElement root = DocumentFileHeader::start(doc, DocumentFileHeader::preferencesFileKind);
        QDomElement settings = doc.createElement(QStringLiteral("settings"));
        Writer writer(doc);
        // Everything is collected before the file is written, so an exception in here leaves an
        // existing file as it was.
        buildSettings(writer, settings);
        root.appendChild(settings);
        QString error;
        // A failed write is turned into an exception carrying the error text, so it reaches the
        // user through the same message as a failure while building.
        if (!DocumentFileHeader::saveAtomically(path, DocumentFileHeader::serialize(doc), false, &error))
            throw AutomationError(75, error);
        return true;
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("Unxpected File error: ") + errorDescription(e),
                             ui::vbCritical, QStringLiteral("File Error"));
        return false;
    }
}

void cXMLSettings::LoadXMLPreferences(const QString &path)
{
    // Set first, so a missing file counts as a complete read and the current values simply stay.
    // Only a wrong root element or an exception clears it.
    m_readComplete = true;
    if (!objFileIO.FileExists(path))
        return;
    try {
        QString error;
        const std::optional<XmlNode> root = XmlNode::loadDocumentElement(path, &error);
        // No document element means the file could not be read as XML; throwing passes the
        // parser's text to the message below.
        if (!root)
            throw AutomationError(automation::Errors::ObjectVariableNotSet, error);
        // This name is compared with its exact case, unlike the names further down. A different
        // root ends the load before any setting is changed.
        if (root->localName() != QLatin1String("root")) {
            m_readComplete = false;
            DocumentFileHeader::reportMissingPreferencesRoot();
            return;
        }
        Reader reader;
        reader.root(*root);
    } catch (const std::exception &e) {
        // Values applied before the exception are not taken back, so a false flag can mean a mix
        // of loaded and earlier settings.
        m_readComplete = false;
        ui::prompts().msgBox(QStringLiteral("Load XML Preferences: Unxpected File error: ")
                                 + errorDescription(e),
                             ui::vbCritical, QStringLiteral("File Error"));
    }
}
