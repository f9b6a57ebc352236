#include "platform/bars/BarDesign.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QStandardPaths>
#include <QStringList>

namespace {

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Design picture names and the standard icon names that stand for them. Of the data formats
// only plain text has a standard picture: the notations (hex, octal, mixed, ...) keep the
// program's own lettered files.
constexpr std::pair<const char *, const char *> kThemeNames[] = {
    {"add", "list-add"},
    {"addfolder", "folder-new"},
    {"addsession", "document-new"},
    {"approval", "dialog-ok-apply"},
    {"ascii", "text-x-generic"},
    {"byteanalysis", "view-statistics"},
    {"commandwrapper", "format-text-code"},
    {"configrepeater", "configure"},
    {"connect", "network-connect"},
    {"connection", "network-wired"},
    {"copy", "edit-copy"},
    {"cut", "edit-cut"},
    {"datatype", "format-text-code"},
    {"disconnect", "network-disconnect"},
    {"down", "go-down"},
    {"edit", "document-edit"},
    {"find", "edit-find"},
    {"findnext", "go-down-search"},
    {"findprevious", "go-up-search"},
    {"linearmode", "view-list-text"},
    {"log", "document-save-as"},
    {"new", "document-new"},
    {"newterminalsession", "utilities-terminal"},
    {"newwebbrowser", "internet-web-browser"},
    {"noedit", "object-locked"},
    {"open", "document-open"},
    {"paste", "edit-paste"},
    {"pause", "media-playback-pause"},
    {"print", "document-print"},
    {"reconnect", "view-refresh"},
    {"remove", "list-remove"},
    {"save", "document-save"},
    {"sendcommanddata", "mail-send"},
    {"sessionmanager", "view-list-tree"},
    {"sessionproperties", "document-properties"},
    {"sessionproperties2", "document-properties"},
    {"start", "media-playback-start"},
    {"stop", "media-playback-stop"},
    {"terminalmode", "utilities-terminal"},
    {"toggleterminalmode", "utilities-terminal"},
    {"up", "go-up"},
    {"about", "help-about"},
    {"asciichart", "accessories-character-map"},
};

// An icon made when it is first drawn or measured, not when the bars are built: reading
// picture files and a theme's index is a good part of the program's start.
class DeferredIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    // size is in device pixels here.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (scale <= 0)
            scale = 1;
        return icon().pixmap(QSize(qRound(size.width() / scale), qRound(size.height() / scale)), scale, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }

protected:
    virtual QIcon make() const = 0;
    bool made() const { return m_made; }

private:
    QIcon &icon()
    {
        if (!m_made) {
            m_icon = make();
            m_made = true;
        }
        return m_icon;
    }

    QIcon m_icon;
    bool m_made = false;
};

// A shipped picture file, read when the icon is first drawn or measured.
class FileIconEngine : public DeferredIconEngine
{
public:
    explicit FileIconEngine(const QString &file)
        : m_file(file)
    {
    }

    // A readable picture file makes an icon: a toolbar lays its buttons out without reading
    // their pictures, before they are drawn. Without one the toolkit's icon answers.
    bool isNull() override
    {
        if (!made() && QFileInfo(m_file).isReadable())
            return false;
        return DeferredIconEngine::isNull();
    }
    QString key() const override { return QStringLiteral("FileIconEngine"); }
    QIconEngine *clone() const override { return new FileIconEngine(*this); }

protected:
    QIcon make() const override { return QIcon(m_file); }

private:
    QString m_file;
};

// A standard icon looked up in the icon theme; the program's own picture stands in where
// the theme has none, as with QIcon::fromTheme(name, own).
class ThemeIconEngine : public DeferredIconEngine
{
public:
    ThemeIconEngine(const QString &name, const QIcon &own)
        : m_name(name)
        , m_own(own)
    {
    }

    // The own picture answers without the theme: with it the icon is never null.
    bool isNull() override { return m_own.isNull() && DeferredIconEngine::isNull(); }
    QString key() const override { return QStringLiteral("ThemeIconEngine"); }
    QIconEngine *clone() const override { return new ThemeIconEngine(*this); }

protected:
    QIcon make() const override { return QIcon::fromTheme(m_name, m_own); }

private:
    QString m_name;
    QIcon m_own;
};

} // namespace

void buildBar(CommandBar &bar, std::span<const BarDesignRow> rows)
{
    for (const BarDesignRow &row : rows) {
        if (!row.key) {
            bar.addBand(text(row.band), row.kind, text(row.caption));
            continue;
        }
        CommandTools &tools = bar.band(text(row.band))->tools();
        CommandTool *tool = nullptr;
        if (row.readOnly) {
            // A read-only box is read-only when its action is built: an editable one would
            // build its text field only to drop it again.
            const std::unique_ptr<CommandTool> design = CommandTool::create();
            design->setKey(text(row.key));
            design->setCaption(text(row.caption));
            design->setType(row.type);
            design->setEditable(false);
            tool = tools.insert(tools.count(), *design);
        } else {
            tool = tools.add(text(row.key), text(row.caption), row.type);
        }
        if (row.hint)
            tool->setToolTip(text(row.hint));
        if (row.tag)
            tool->setTag(text(row.tag));
        if (row.description)
            tool->setDescription(text(row.description));
        if (row.category)
            tool->setCategory(text(row.category));
        if (row.subBand)
            tool->setSubBand(text(row.subBand));
        if (row.width)
            tool->setWidth(row.width);
        if (row.leastWidth)
            tool->setLeastWidth(row.leastWidth);
        if (row.fitEntries)
            tool->setFitsEntries(true);
        if (row.hidden)
            tool->setVisible(false);
        if (row.menuOnly)
            tool->setMenuOnly(true);
        if (row.list) {
            for (const QString &entry : text(row.list).split(QLatin1Char('|')))
                tool->addItem(entry);
            tool->setListIndex(0);
        }
    }
    // A menu entry may open a band that a later row adds: the entries take their sub-menus
    // once every band is there (an entry without its sub-menu would be clicked as a command).
    for (int b = 0; b < bar.bandCount(); ++b)
        bar.bandAt(b)->refresh();
    bar.recalcLayout();
}

QIcon designIcon(const QString &file)
{
    static QHash<QString, QIcon> read;
    auto it = read.find(file);
    if (it == read.end())
        it = read.insert(file, QIcon(new FileIconEngine(file)));
    return *it;
}

QString themeIconName(const QString &picture)
{
    for (const auto &[name, standard] : kThemeNames)
        if (picture == QLatin1String(name))
            return QString::fromLatin1(standard);
    return {};
}

void useFallbackIconTheme()
{
    // Themes live in the icons folders of the data folders; a platform that names none of
    // them (a bare or offscreen platform) would find no theme at all.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);
    const QString breeze = QStringLiteral("breeze");
    QIcon::setFallbackThemeName(breeze);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(breeze);
}

void setDesignPictures(CommandBar &bar, std::span<const BarDesignRow> rows, const QString &folder)
{
    // The bars of every window share one icon per picture and theme, which looks the theme
    // up once for all of them.
    static QHash<QString, QIcon> themed;
    const QString themes = QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName() + QLatin1Char('\n');
    const auto icon = [&](const char *name) {
        const QString file = folder + text(name) + QStringLiteral(".xpm");
        const QString standard = themeIconName(text(name));
        if (standard.isEmpty())
            return designIcon(file);
        auto it = themed.find(themes + file);
        if (it == themed.end())
            it = themed.insert(themes + file, QIcon(new ThemeIconEngine(standard, designIcon(file))));
        return *it;
    };
    for (const BarDesignRow &row : rows) {
        if (!row.key || (!row.picture && !row.picture2))
            continue;
        CommandTool *tool = bar.tool(text(row.band), text(row.key));
        if (row.picture)
            tool->setPicture(0, icon(row.picture));
        if (row.picture2)
            tool->setPicture(2, icon(row.picture2));
    }
}
