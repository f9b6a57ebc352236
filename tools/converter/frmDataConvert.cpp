/*
 * Turns a text into a listing of its bytes, such as hex or binary, and shows it in a dock pane.
 * Text arrives by a drop or a direct call, is kept in DataConverted, and passes through
 * ConvertData, which checks the limit of the stored mode and hands the bytes to the pane's own
 * Convert object. A change of mode or group size first updates that object and objPreferences,
 * then converts DataConverted again, so the view follows without new input. A row's position in
 * kModeTable is the mode number that ties menu entries, preferences and conversion together.
 */
#include "tools/converter/frmDataConvert.h"

#include "tools/converter/CustomDataFormatTable.h"
#include "tools/converter/DataConverterView.h"
#include "tools/library/PassOver.h"

#include "documents/DocumentRegistry.h"
#include "documents/DragSourceTag.h"
#include "dvConverter2/Convert.h"
#include "foundation/ProgramLocations.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/InstalledFont.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kToolbar = CommandBand::Toolbar;
constexpr int kPopup = CommandBand::Popup;
const QString kBand = QStringLiteral("mnuDC");
const QString kModes = QStringLiteral("popDataType");
// Must stay in lower case: groupBytesChosen compares it with a lowercased tool key.
const QString kGroupBytes = QStringLiteral("groupbytes");

// The view stands this far below the tool band and from the sides (twips).
constexpr int kGapBelowBand = 40;
constexpr int kSideOffset = 60;
constexpr int kTwipsPerInch = 1440;

// The position of a row is the mode number stored in the preferences, so reordering rows changes
// the meaning of stored values. The key must equal that of an entry in popDataType, because the
// tool is looked up by it.
struct Mode {
    const char *key;
    // The number given to Convert::convert, which is not the mode number: hex is mode 3 but method
    // 1.
    int method;         // 0: the text as it is
    const char *delimiter;
    bool groupCombo;    // the group-size combo can be used
    int limit;          // bytes
};

// The conversion method of the custom format.
constexpr int kCustomMethod = 11;

// By DataConversionMode.
const Mode kModeTable[frmDataConvert::kModeCount] = {
    {"ascii", 0, "", false, 20000},
    {"asciicc", 5, "", false, 20000},
    {"decimal", 2, ",", true, 20000},
    {"hex", 1, ",", true, 20000},
    {"hexcc", 6, ",", true, 20000},
    {"mix", 7, ",", false, 20000},
    {"binary", 4, ",", true, 15000},
    {"octal", 3, ",", true, 20000},
    {"byteanalysis", 9, "", true, 5000},
    {"custom", kCustomMethod, ",", false, 20000},
};

// The order of the popDataType rows need not follow kModeTable, since clicks are matched by key.
const BarDesignRow kBar[] = {
    {.band = "mnuDC", .kind = kToolbar, .caption = "Data Converter"},
    {.band = "mnuDC", .key = "enabled", .caption = "enabled", .hint = "Data converter is enabled; Click to disable."},
    {.band = "mnuDC", .key = "disabled", .caption = "disabled", .hint = "Data converter is disabled; Click to enable."},
    {.band = "mnuDC", .key = "dataformat", .caption = "  Data Format", .hint = "Select data conversion format.",
     .subBand = "popDataType", .menuOnly = true, .picture = "datatype"},
    {.band = "mnuDC", .key = "help", .caption = "Help", .hint = "Help Information"},
    {.band = "mnuDC", .key = "total", .caption = "Total Bytes: ##"},
    {.band = "popDataType", .kind = kPopup},
    {.band = "popDataType", .key = "ascii", .caption = "Ascii", .hint = "Ascii", .picture = "ascii"},
    {.band = "popDataType", .key = "asciicc", .caption = "Ascii w/ Control Codes", .hint = "Ascii w/ Control Codes",
     .picture = "asciicc"},
    {.band = "popDataType", .key = "hex", .caption = "Hexadecimal", .hint = "Hexadecimal", .picture = "hex"},
    {.band = "popDataType", .key = "hexcc", .caption = "Hex w/ Control Codes", .hint = "Hex w/ Control Codes",
     .picture = "hexcc"},
    {.band = "popDataType", .key = "decimal", .caption = "Decimal", .hint = "Decimal", .picture = "decimal"},
    {.band = "popDataType", .key = "octal", .caption = "Octal", .hint = "Octal", .picture = "octal"},
    {.band = "popDataType", .key = "binary", .caption = "Binary", .hint = "Binary", .picture = "binary"},
    {.band = "popDataType", .key = "mix", .caption = "Mixed Ascii/Hex", .hint = "Mixed Hex & Ascii", .picture = "mix"},
    {.band = "popDataType", .key = "custom", .caption = "Custom", .hint = "Custom", .picture = "custom"},
    {.band = "popDataType", .key = "byteanalysis", .caption = "Byte Analysis", .hint = "Byte Analysis",
     .picture = "byteanalysis"},
    {.band = "popDataType", .key = "groupbytes", .type = CommandTool::ComboBox, .caption = "Grouping ", .width = 90,
     .readOnly = true, .list = "Byte|Word|Dword"},
};

// Adding half an inch's worth of twips before the division rounds to the nearest pixel: at 96 dpi,
// 40 twips give (3840 + 720) / 1440 = 3, where plain division would give 2.
int pixels(const QWidget *widget, int twips)
{
    return (twips * widget->logicalDpiY() + kTwipsPerInch / 2) / kTwipsPerInch;
}

// "Lucida Console" 8.25 pt, or the installed fixed-pitch font in its place.
QFont viewFont()
{
    QFont font = ui::installedFont(QStringLiteral("Lucida Console"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

frmDataConvert::frmDataConvert(QWidget *parent)
    : QDockWidget(parent)
    , m_body(new QMainWindow)
    , m_view(new DataConverterView)
{
    // QMainWindow finds a dock pane's saved place by its object name, so dockInto depends on this
    // name staying the same between runs.
    setObjectName(Tag() + QStringLiteral(".FDPane1"));
    setWindowTitle(QStringLiteral(" Data Converter"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea | Qt::RightDockWidgetArea);
    setWidget(m_body);
    // A QMainWindow makes itself a top-level window even when it has a parent; the plain widget
    // flag lets it sit inside the pane.
    m_body->setWindowFlags(Qt::Widget);

    m_view->setObjectName(QStringLiteral("RT"));
    m_view->setFont(viewFont());
    // The central widget fills its area to the edge, so the view gets a holder whose layout
    // supplies the margins.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(pixels(this, kSideOffset), pixels(this, kGapBelowBand), pixels(this, kSideOffset), 0);
    layout->addWidget(m_view);
    m_body->setCentralWidget(holder);

    m_bar = new CommandBar(m_body);
    m_bar->setObjectName(QStringLiteral("abDC"));
    passOver([this] {
        buildBar(*m_bar, kBar);
        setDesignPictures(*m_bar, kBar, ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/"));
    });
    passOver([this] { objPreferences.ApplyMenuFont(*m_bar); });
    // Created before the signals are connected, because their handlers reach ConvertData and
    // applyGroupBytes, which use it without a null check.
    m_conv = std::make_unique<dvConverter2::Convert>();

    connect(m_bar, &CommandBar::toolClicked, this, [this](CommandTool *tool) {
        passOver([&] { ToolClick(tool->key()); });
    });
    connect(m_bar, &CommandBar::comboChosen, this, [this](CommandTool *tool) { groupBytesChosen(tool); });
    // The tag is cleared after the conversion, once the drop is finished, whichever source the
    // text came from.
    connect(m_view, &DataConverterView::textDropped, this, [this](const QString &text) {
        passOver([&] { ConvertData(text); });
        DragSourceTag.clear();
    });
    connect(m_view, &DataConverterView::dragStarting, this, [] { DragSourceTag = Tag(); });
    // The signal covers the whole application, and now is null when the focus leaves it; only a
    // widget inside this pane resets the document ID.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            DocumentRegistry.LastActiveDocID = 0;
    });
}

// Defined here because the header only forward declares Convert, and the unique_ptr needs the
// complete type to delete it.
frmDataConvert::~frmDataConvert() = default;

// The numbers 8 and 6 are the positions of "byteanalysis" and "binary" in kModeTable and must move
// with those rows.
int frmDataConvert::limitOf(int mode)
{
    // The limit follows the stored mode, whatever it is: 5000 for byte analysis, 15000 for
    // binary, else 20000.
    if (mode == 8)
        return 5000;
    if (mode == 6)
        return 15000;
    return 20000;
}

void frmDataConvert::dockInto(QMainWindow &main)
{
    // This succeeds only if main has already restored a layout that knows the pane's object name;
    // otherwise the pane is added at the bottom.
    if (!main.restoreDockWidget(this))
        main.addDockWidget(Qt::BottomDockWidgetArea, this);
}

bool frmDataConvert::event(QEvent *event)
{
    // Docked, the focus entering the pane counts (see the constructor); floating, the pane
    // is a window of its own.
    if (event->type() == QEvent::WindowActivate && isWindow())
        DocumentRegistry.LastActiveDocID = 0;
    // The activation is only observed, so the base class still receives the event.
    return QDockWidget::event(event);
}

// Works in a fixed order: clear the check marks, reset the converter, apply the mode, apply the
// group size, convert again. The first two steps also run for a number outside the table.
qint32 frmDataConvert::SetDataConverterConversion(qint32 cmM, std::optional<int> groupbytes)
{
    CommandBand *modes = m_bar->band(kModes);
    for (const Mode &mode : kModeTable)
        modes->tool(QString::fromLatin1(mode.key))->setChecked(false);

    // The delimiter is left out of this reset because it belongs to the mode and is set with it
    // below.
    dvConverter2::Convert &conv = *m_conv;
    conv.ASCIIPrefix.clear();
    conv.ASCIISuffix.clear();
    conv.BinaryPrefix.clear();
    conv.BinarySuffix.clear();
    conv.ByteCounterPrefix = "Byte:";
    conv.ByteCounterSuffix.clear();
    conv.CustomPrefix.clear();
    conv.CustomSuffix.clear();
    conv.DecimalPrefix.clear();
    conv.DecimalSuffix.clear();
    conv.HexPrefix.clear();
    conv.HexSuffix = "h";
    conv.OctalPrefix.clear();
    conv.OctalSuffix.clear();
    conv.TabSpaces = 2;
    conv.ByteCounter = true;
    conv.ExcludeAsciiLF = false;
    conv.ForceLeadingZeros = true;
    conv.setCustomDataType(CustomDataFormatRecords());

    // Guards the table index; with any other number the converter keeps its former delimiter and
    // the preference its former mode.
    if (cmM >= 0 && cmM < kModeCount) {
        const Mode &mode = kModeTable[cmM];
        CommandTool *entry = modes->tool(QString::fromLatin1(mode.key));
        entry->setChecked(true);
        modes->tool(kGroupBytes)->setEnabled(mode.groupCombo);
        CommandTool *format = m_bar->tool(kBand, QStringLiteral("dataformat"));
        // The format button takes over the icon of the chosen entry, so the bar shows the mode
        // while the menu is closed.
        format->setPicture(0, entry->picture(0));
        format->setPicture(2, entry->picture(0));
        objPreferences.DataConverterFormat = qint16(cmM);
        conv.Delimiter = mode.delimiter;
    }

    if (groupbytes) {
        const int size = *groupbytes;
        // The list is "Byte|Word|Dword", so 2 selects index 1 and 4 selects index 2. Zero and
        // negative sizes select Byte and are applied as 1.
        modes->tool(kGroupBytes)->setListIndex(size == 2 ? 1 : size == 4 ? 2 : 0);
        // A refused size such as 5 throws here, when the mode is already stored, and the
        // conversion below does not run.
        applyGroupBytes(size > 0 ? size : 1);
    }

    // The argument is DataConverted itself, so the assignment in ConvertData changes nothing.
    // Before the first text it is empty and the call returns at once.
    ConvertData(DataConverted);
    return objPreferences.DataConverterFormat;
}

void frmDataConvert::applyGroupBytes(int size)
{
    // Throws before the preference is written, so the preference keeps the last size the converter
    // accepted.
    if (!m_conv->setGroupBytes(size))
        throw automation::AutomationError(automation::Errors::InvalidProcedureCall,
                                          QStringLiteral("The group size %1 lies outside 1 to 4").arg(size));
    // Read back from the converter, so the preference holds the size really in use.
    objPreferences.DataConverterGroupBytes = m_conv->groupBytes();
}

void frmDataConvert::groupBytesChosen(CommandTool *tool)
{
    if (tool->key().toLower() != kGroupBytes)
        return;
    const int index = tool->listIndex();
    // Index 0 and also -1, when nothing is selected, mean single bytes.
    passOver([&] { applyGroupBytes(index == 1 ? 2 : index == 2 ? 4 : 1); });
    passOver([&] { ConvertData(DataConverted); });
}

// The two tools act as one switch: just one is visible, and it names the present state.
void frmDataConvert::SetDataConverterEnabled(bool bState)
{
    passOver([&] { m_bar->tool(kBand, QStringLiteral("enabled"))->setVisible(bState); });
    passOver([&] { m_bar->tool(kBand, QStringLiteral("disabled"))->setVisible(!bState); });
    objPreferences.DataConverterEnabled = bState;
    // Only the view is emptied. DataConverted stays, so a later change of mode or group size shows
    // the last text again.
    if (bState)
        m_view->clear();
}

void frmDataConvert::ConvertData(const QString &sData)
{
    ConvertData(customDataBytes(sData));
}

void frmDataConvert::ConvertData(const QByteArray &sData)
{
    // Leaves the view, the total and DataConverted as they are, so an empty selection does not
    // wipe the last result.
    if (sData.isEmpty())
        return;
    // Stored before the limit is checked, so a text refused in one mode can still be converted in
    // another: 18000 bytes exceed the 15000 of binary, but choosing hex with its 20000 converts
    // them.
    DataConverted = sData;
    const int mode = objPreferences.DataConverterFormat;
    const int limit = limitOf(mode);
    // A text of exactly the limit is still converted; in byte analysis 5000 bytes pass and 5001 do
    // not.
    if (sData.size() > limit) {
        passOver([&] { m_view->setPlainText(QStringLiteral("Exceeded %1 byte limit").arg(limit)); });
    } else {
        setTotal(QStringLiteral("Converting..."));
        // Shown with the band's next paint, never painted here: a notice may arrive while a
        // window paints, and a paint of the same window inside that paint ends the program.
        passOver([this] { m_bar->band(kBand)->toolBar()->update(); });
        passOver([&] {
            // Mode 0 bypasses the converter. A stored number outside the table matches neither
            // branch and leaves the view unchanged.
            if (mode == 0) {
                m_view->setPlainText(QString::fromLatin1(sData));
            } else if (mode > 0 && mode < kModeCount) {
                // The custom format as it is now: an edit saved since the mode was chosen
                // applies to this conversion.
                if (kModeTable[mode].method == kCustomMethod)
                    m_conv->setCustomDataType(CustomDataFormatRecords());
                QByteArray result = m_conv->convert(sData, kModeTable[mode].method);
                // Removes one closing comma, so that "x,y," is shown as "x,y".
                if (result.endsWith(','))
                    result.chop(1);
                m_view->setPlainText(QString::fromLatin1(result));
            }
        });
    }
    // Replaces "Converting..." and counts the input bytes, not the characters shown; a text over
    // the limit is counted too.
    setTotal(QStringLiteral("Total Bytes: ") + QString::number(sData.size()));
}

void frmDataConvert::setTotal(const QString &caption)
{
    passOver([&] {
        m_bar->tool(kBand, QStringLiteral("total"))->setCaption(caption);
        // The new caption can have another width, so the bar must be laid out again.
        m_bar->recalcLayout();
    });
}

void frmDataConvert::showHelp()
{
    const QString text = QStringLiteral("If the data converter is enabled, you can highlight\r\n"
                                        "text in the active session data window and the data\r\n"
                                        "will be converted based on the selected data conversion\r\n"
                                        "format and displayed here. \r\n"
                                        "\r\n"
                                        "You can also drag and drop text into this window to\r\n"
                                        "perform conversion on the dropped text.");
    ui::prompts().msgBox(text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("Data Converter Tool"));
}

void frmDataConvert::ToolClick(const QString &key)
{
    const QString name = key.toLower();
    if (name == u"enabled") {
        // The tool names the present state, so clicking "enabled" switches the converter off.
        SetDataConverterEnabled(false);
    } else if (name == u"disabled") {
        SetDataConverterEnabled(true);
    } else if (name == u"help") {
        showHelp();
    } else {
        // Keys that are no mode, such as "total", fall through the loop without effect.
        for (int m = 0; m < kModeCount; ++m) {
            if (name == QLatin1String(kModeTable[m].key)) {
                // No group size is passed, so the current grouping stays when the mode changes.
                SetDataConverterConversion(m);
                break;
            }
        }
    }
    // A click may have swapped the visible switch tool or changed the format icon, both of which
    // affect the layout.
    m_bar->recalcLayout();
}
