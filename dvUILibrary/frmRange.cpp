#include "dvUILibrary/frmRange.h"
#include "platform/ui/UpDownControl.h"

#include "platform/automation/Conversions.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

using namespace automation;

namespace dvUILibrary {

namespace {

// Only digits, "." and Backspace may be typed; every other character, control characters
// and the clipboard keys included, is dropped. Keys that type nothing (arrows, Home, Delete)
// and the dialog's own keys (Enter, Esc, Tab) pass.
bool dropped(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Backspace)
        return false;
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Copy)
        || key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return true;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    const QString text = key.text();
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return !text.isEmpty() || (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z);
    if (text.isEmpty())
        return false;
    return !(text.size() == 1 && ((text[0] >= u'0' && text[0] <= u'9') || text[0] == u'.'));
}

} // namespace

frmRange::frmRange() : ValueDialog()
{
    txtValue = new QLineEdit(QStringLiteral("0"), Frame1);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    txtValue->setContextMenuPolicy(Qt::NoContextMenu);
    txtValue->setAcceptDrops(false);
    txtValue->installEventFilter(this);
    UpDown1 = new ui::UpDownControl(Frame1);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setFixedWidth(UpDown1->fontMetrics().height());
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(txtValue);
    row->addWidget(UpDown1);
    addToFrame(row);
    UpDown1->setBuddy(txtValue);
    // The arrows are a stop of the Tab key here, between the box and the buttons.
    UpDown1->setFocusPolicy(Qt::TabFocus);
    setTabOrder({txtValue, UpDown1, cmdCancel, cmdOK});
}

void frmRange::initializeControl()
{
    step([&] { UpDown1->setMinimum(toInt32(CDbl(read(u"Min")))); });
    step([&] { UpDown1->setMaximum(toInt32(CDbl(read(u"Max")))); });
    step([&] { UpDown1->setValue(toInt32(CDbl(read(u"Default")))); });
    step([&] { txtValue->setText(CStr(read(u"Default"))); });
}

bool frmRange::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtValue && event->type() == QEvent::KeyPress && dropped(static_cast<QKeyEvent &>(*event)))
        return true;
    return ValueDialog::eventFilter(watched, event);
}

void frmRange::acceptValue()
{
    double v = 0;
    try {
        v = leadingNumber(txtValue->text());
    } catch (const AutomationError &) {
        // Only digits and points can be typed: a number too large for a double.
        v = std::numeric_limits<double>::infinity();
    }
    if (v > UpDown1->maximum()) {
        refuse(QStringLiteral("The value entered exceedes the maximum allowed range!"));
    } else if (v < UpDown1->minimum()) {
        refuse(QStringLiteral("The value entered is lower than the minimum allowed range!"));
    } else {
        step([&] { assignReturnValue(Variant(v)); });
        accept();
    }
}

void frmRange::refuse(const QString &text)
{
    ui::prompts().msgBox(text, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Out of Bounds"));
    txtValue->setFocus();
    txtValue->selectAll();
}

} // namespace dvUILibrary
