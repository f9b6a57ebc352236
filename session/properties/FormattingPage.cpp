// The terminal and formatting pages of the session property sheet: the preview follows
// every display option at once and holds the colours, font and line numbering until the
// sheet is saved.

#include "documents/DocumentSteps.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UpDownControl.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/properties/frmSessionProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

using Setter = void (*)(LineViewControl &, bool);

// The display boxes and the preview setting each switches.
struct DisplayOption {
    // A pointer to member, not to a box: the table is built once, before there is a window, and
    // connectFormattingPage applies it to the current one.
    QCheckBox *SessionPropertiesWindow::*box;
    // A plain function pointer, so the lambdas in the table must not capture anything; the preview
    // and the state come in as arguments.
    Setter set;
};

// A row added here is connected by connectFormattingPage without further code. Line highlighting
// has its own handler because it needs the line of the selection, not just on or off.
const DisplayOption kDisplayOptions[] = {
    {&SessionPropertiesWindow::chkAllowColSel, [](LineViewControl &v, bool on) { v.setColumnSelection(on); }},
    {&SessionPropertiesWindow::chkAllowDragDrop, [](LineViewControl &v, bool on) { v.setDragDrop(on); }},
    {&SessionPropertiesWindow::chkAllowColorSyntax, [](LineViewControl &v, bool on) { v.setColorHighlighting(on); }},
    {&SessionPropertiesWindow::chkShowHScrollbar, [](LineViewControl &v, bool on) { v.setHorizontalScrollBarShown(on); }},
    {&SessionPropertiesWindow::chkShowVScrollbar, [](LineViewControl &v, bool on) { v.setVerticalScrollBarShown(on); }},
    {&SessionPropertiesWindow::chkSmoothScrolling, [](LineViewControl &v, bool on) { v.setSmoothScrolling(on); }},
    {&SessionPropertiesWindow::chkDisplayWhiteSpace, [](LineViewControl &v, bool on) { v.setWhiteSpaceShown(on); }},
    {&SessionPropertiesWindow::chkLineNumbering, [](LineViewControl &v, bool on) { v.setLineNumbersShown(on); }},
};

// A fixed or automatic size: the field and its up-down are usable only when fixed.
void sizeMode(SessionPropertiesWindow &w, QLineEdit *field, QRadioButton *automatic, QRadioButton *fixed)
{
    documentStep([&] { field->setEnabled(fixed->isChecked()); });
    documentStep([&] {
        QPalette palette = field->palette();
        // In automatic mode the field takes the window's button colour and looks like part of the
        // sheet; in fixed mode it is white like an ordinary input field.
        palette.setColor(QPalette::Base, automatic->isChecked() ? w.palette().color(QPalette::Button) : QColor(Qt::white));
        field->setPalette(palette);
    });
    documentStep([&] {
        if (ui::UpDownControl *up = w.upDownOf(field))
            up->setEnabled(fixed->isChecked());
    });
}

} // namespace

// Translates an entry number to the preview's colour item. Unlisted numbers give ColorItemCount,
// which a caller has to check for before using the result as an item; the two colour buttons pass
// only the listed 0 and 4.
LineViewControl::ColorItem frmSessionProperties::previewColorItem(int entry)
{
    // The preview's colour table by entry number: 0 the window background, 4 the text; the
    // three further entries the sheet fixes are the view's left margin (1) and its
    // selection (26 the selected text, 27 behind it).
    switch (entry) {
    case 0: return LineViewControl::WindowColor;
    case 1: return LineViewControl::LeftMarginColor;
    case 4: return LineViewControl::TextColor;
    case 26: return LineViewControl::SelectionColor;
    case 27: return LineViewControl::SelectionBackColor;
    default: return LineViewControl::ColorItemCount;
    }
}

void frmSessionProperties::connectFormattingPage()
{
    SessionPropertiesWindow *w = m_window;
    for (const DisplayOption &option : kDisplayOptions) {
        QCheckBox *box = w->*option.box;
        const Setter set = option.set;
        // The box and setter are captured by value, since the loop's variables are gone when the
        // signal comes. The window is checked on each signal because the connection belongs to the
        // sheet object and not to the window.
        connect(box, &QCheckBox::toggled, this, [this, box, set] {
            if (m_window)
                documentStep([&] { set(*m_window->RT, box->isChecked()); });
        });
    }
    connect(w->chkLineHighlighting, &QCheckBox::toggled, this, [this] { chkLineHighlighting_Click(); });
    connect(w->RT, &LineViewControl::selectionChanged, this, [this](LineViewControl *view) { RT_SelChange(view); });
    connect(w->comboLineNumbering, &QComboBox::currentIndexChanged, this, [this] { comboLineNumbering_Click(); });
    connect(w->cmdBackgroundColor, &QPushButton::clicked, this, [this] { cmdBackgroundColor_Click(); });
    connect(w->cmdTextColor, &QPushButton::clicked, this, [this] { cmdTextColor_Click(); });
    connect(w->cmdFont, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    connect(w->cboEmulation, &QComboBox::currentIndexChanged, this, [this] { cboEmulation_Click(); });
    for (int i = 0; i < 2; ++i) {
        // toggled comes from the button turned off as well; only the one turned on is handled.
        connect(w->optRows[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optRows_Click(i);
        });
        connect(w->optCols[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optCols_Click(i);
        });
    }
}

void frmSessionProperties::chkLineHighlighting_Click()
{
    if (!m_window)
        return;
    LineViewControl &rt = *m_window->RT;
    documentStep([&] {
        const LineViewRange range = rt.selection();
        // The larger line number is used whichever end of the selection comes first: a start at 7
        // and an end at 3 give 7. Unchecking the box passes -1 instead of a line.
        const int endLine = std::max(range.startLine, range.endLine);
        rt.setHighlightedLine(m_window->chkLineHighlighting->isChecked() ? endLine : -1);
    });
}

// Moves the highlight along with the selection. While the box is unchecked nothing is set here, so
// the -1 from chkLineHighlighting_Click stays in force.
void frmSessionProperties::RT_SelChange(LineViewControl *view)
{
    if (!m_window || !view)
        return;
    documentStep([&] {
        const LineViewRange range = view->selection();
        if (m_window->chkLineHighlighting->isChecked())
            view->setHighlightedLine(std::max(range.startLine, range.endLine));
    });
}

void frmSessionProperties::comboLineNumbering_Click()
{
    if (!m_window)
        return;
    const QString radix = m_window->comboLineNumbering->currentText();
    // 0 stands for "no known radix" and leaves the preview's style alone. This relies on none of
    // the LineViewControl style values being 0.
    int style = 0;
    if (radix == QLatin1String("BIN"))
        style = LineViewControl::Binary;
    else if (radix == QLatin1String("HEX"))
        style = LineViewControl::Hexadecimal;
    else if (radix == QLatin1String("DEC"))
        style = LineViewControl::Decimal;
    else if (radix == QLatin1String("OCT"))
        style = LineViewControl::Octal;
    if (style)
        documentStep([&] { m_window->RT->setLineNumberStyle(style); });
}

void frmSessionProperties::cmdBackgroundColor_Click()
{
    if (!m_window)
        return;
    const LineViewControl::ColorItem item = previewColorItem(0);
    const qint32 current = m_window->RT->color(item);
    int chosen = 0;
    // A background below 0 (none of its own) is no starting colour.
    if (!ui::prompts().chooseColor(current >= 0 ? current : -1, &chosen,
                                   QStringLiteral("Please Select Background Color:")))
        return;
    // The window may have been closed while the colour dialog was open, so it is checked again
    // before the preview is touched. Cancelling has already returned above.
    if (m_window)
        m_window->RT->setColor(item, chosen);
}

void frmSessionProperties::cmdTextColor_Click()
{
    if (!m_window)
        return;
    const LineViewControl::ColorItem item = previewColorItem(4);
    int chosen = 0;
    if (!ui::prompts().chooseColor(m_window->RT->color(item), &chosen, QStringLiteral("Select Text Color:")))
        return;
    if (m_window)
        m_window->RT->setColor(item, chosen);
}

// Takes the starting font from the preview and writes the chosen one back to it attribute by
// attribute, so the preview itself carries the choice.
void frmSessionProperties::cmdFont_Click()
{
    if (!m_window)
        return;
    LineViewControl &rt = *m_window->RT;
    QFont initial(rt.fontName());
    initial.setBold(rt.fontBold());
    initial.setItalic(rt.fontItalic());
    // QFont accepts only point sizes above 0, so a preview size of 0 or less starts the dialog at
    // 1.
    initial.setPointSize(std::max(1, rt.fontSize()));
    initial.setStrikeOut(rt.fontStrikeOut());
    initial.setUnderline(rt.fontUnderline());
    QFont chosen;
    if (!ui::prompts().chooseFont(initial, &chosen, QStringLiteral("Select Text Font:"), true))
        return;
    // rt refers to a control of the window, so it must not be used after the dialog unless the
    // window is still there.
    if (!m_window)
        return;
    rt.setFontBold(chosen.bold());
    rt.setFontItalic(chosen.italic());
    rt.setFontName(chosen.family());
    // pointSize() is -1 for a font whose size was given in pixels; the preview then keeps its
    // present size.
    if (chosen.pointSize() > 0)
        rt.setFontSize(chosen.pointSize());
    rt.setFontStrikeOut(chosen.strikeOut());
    rt.setFontUnderline(chosen.underline());
}

// Pairs the two lists by row: choosing the third emulation selects the third terminal type. Both
// lists therefore have to be filled in the same order. A row beyond the end of the terminal types,
// or no selection at all, changes nothing.
void frmSessionProperties::cboEmulation_Click()
{
    if (!m_window)
        return;
    documentStep([&] {
        const int index = m_window->cboEmulation->currentIndex();
        if (index >= 0 && index < m_window->cboTermType->count())
            m_window->cboTermType->setCurrentIndex(index);
    });
}

// Button 0 is the automatic size and button 1 the fixed one. sizeMode reads their states itself,
// so the index is not needed.
void frmSessionProperties::optRows_Click(int index)
{
    Q_UNUSED(index) // either button decides the same way
    if (m_window)
        sizeMode(*m_window, m_window->txtRows, m_window->optRows[0], m_window->optRows[1]);
}

// Does for the columns what optRows_Click does for the rows, with the same meaning of buttons 0
// and 1.
void frmSessionProperties::optCols_Click(int index)
{
    Q_UNUSED(index)
    if (m_window)
        sizeMode(*m_window, m_window->txtColumns, m_window->optCols[0], m_window->optCols[1]);
}
