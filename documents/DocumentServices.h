#pragma once

#include "documents/MainMenu.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QList>
#include <QtGlobal>

#include <functional>

class CommandBand;
class IDocumentWindow;
class QMdiArea;
class QWidget;

// What the documents tier needs of the windows above it: the document registry, the
// document windows, and whatever the tool windows, session windows and shell share of the
// main window (its bar, its menus rebuilt from files, its MDI area). Each upward need has
// one entry, in the registry of the lowest tier that asks for it: a need that code here or
// two tiers above share belongs here; one only the shell's commands have goes in
// ToolServices, one only the session windows have in SessionWindowServices. The owners
// install their entries when they load (the main window, the session manager, the window
// classes their factories); tests install fakes. The main menu raises while uninstalled
// (MainMenu.h); a test of the running program asserts that every entry is filled.
struct DocumentServices {
    // Makes a new, unshown document window of a DocumentType (its constructor is its load).
    using Factory = std::function<IDocumentWindow *()>;
    QMap<qint32, Factory> factories;

    // The main window's MDI area, where documents open.
    QPointer<QMdiArea> mdiArea;
    // The main window's own bar: its entries' state, its bands, its layout.
    MainMenu mainMenu;
    // frmManager.RefreshTreeviewFonts: open session files shown in bold.
    std::function<void()> refreshTreeviewFonts;
    // Starts frmMain.tmrAutoResize (every document unload does).
    std::function<void()> startAutoResizeTimer;
    // ApplyAutoResize(docId): arranges the document windows by the preference AutoResize.
    std::function<void(qint32)> applyAutoResize;
    // frmMain::Arrange: 1 tiled horizontally, 2 tiled vertically, 3 cascaded, 4 the active
    // document maximized.
    std::function<void(qint32)> arrange;
    // UpdateRecentSessionList(path): the path heads the main window's recent-session list.
    std::function<void(const QString &)> updateRecentSessionList;
    // OpenQuickConnectSession(method, target) of quick connect.
    std::function<void(qint32, const QString &)> openQuickConnectSession;
    // Shows the About box modally.
    std::function<void()> showAbout;
    // SaveFormPosition / RestoreFormPosition: a window's caption, place, size and state kept
    // under its name while the preference FormMemory is 1.
    std::function<void(QWidget *)> saveFormPosition;
    std::function<void(QWidget *)> restoreFormPosition;
    // frmMain.RebuildAllColorSyntaxMenus(colorSyntaxFile): the colour-syntax menus of the main
    // window and of every document, which apply the template again where they use it.
    std::function<void(const QString &)> rebuildAllColorSyntaxMenus;
    // RebuildMacroMenu: the main window's macro menu and macro toolbar from MacroTable.
    std::function<void()> rebuildMacroMenu;
    // RebuildColorSyntaxMenu: fills a colour-syntax menu band (the main window's or a session
    // window's "popSyntaxColor") with the templates of the configuration folder.
    std::function<void(CommandBand &band)> rebuildColorSyntaxMenu;

    // The document types the program opens: terminal sessions (4, 5) and the ASCII chart (6).
    static const QList<qint32> &documentTypes();
    // The entries nobody installed, by name ("factories[4]" for a missing factory).
    QStringList emptyEntries() const;
};

DocumentServices &documentServices();
