/*
 * Builds the window shared by the value dialogs and carries values between it and the value
 * object. Initialize stores the object, then fills title, input control and prompt; after that the
 * user's click ends in the derived class's acceptValue or in reject. Both report through
 * ReturnValue on the stored object, so Initialize has to run before the dialog is shown.
 */
#include "dvUILibrary/ValueDialog.h"

#include "platform/automation/Conversions.h"

#include "platform/ui/ScreenFit.h"
#include "platform/ui/WindowFit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace automation;

namespace dvUILibrary {

ValueDialog::ValueDialog() : QDialog(nullptr)
{
    // A tool window with a title only: no minimise, maximise or close command, no icon.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    setWindowIcon(QIcon(blank));
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblCaption = new QLabel(Frame1);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCaption->setWordWrap(true);
    // A word-wrapped label can shrink to a very narrow column; this floor of 45 text columns also
    // sets the least width of the window.
    lblCaption->setMinimumWidth(ui::textColumns(*lblCaption, 45));
    auto *frame = new QVBoxLayout(Frame1);
    frame->addWidget(lblCaption);

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // The click comes after construction, so the virtual call reaches the derived class's
    // acceptValue.
    connect(cmdOK, &QPushButton::clicked, this, [this] { acceptValue(); });
    connect(cmdCancel, &QPushButton::clicked, this, &ValueDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    // The stretch of 1 gives all extra height to the frame, and the button row keeps its own.
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);
}

void ValueDialog::setVisible(bool visible)
{
    // Sizing waits for the first show because derived constructors and Initialize still add
    // controls and text that the layout must measure. A later show keeps the size and place the
    // user chose.
    if (visible && !m_fitted) {
        m_fitted = true;
        ui::fitWindowToLayout(*this);
        ui::openCentredOnScreen(*this);
    }
    QDialog::setVisible(visible);
}

void ValueDialog::addToFrame(QWidget *control, int stretch)
{
    // The cast holds because the constructor gives Frame1 a QVBoxLayout; replacing that layout
    // type breaks both overloads.
    static_cast<QVBoxLayout *>(Frame1->layout())->addWidget(control, stretch);
}

void ValueDialog::addToFrame(QLayout *row)
{
    static_cast<QVBoxLayout *>(Frame1->layout())->addLayout(row);
}

void ValueDialog::setTabOrder(std::initializer_list<QWidget *> order)
{
    // Links neighbours pair by pair: for cancel, OK, list it links cancel to OK, then OK to list.
    // A disabled widget keeps its place in the order but is passed over for the starting focus.
    QWidget *previous = nullptr;
    bool focused = false;
    for (QWidget *w : order) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
        if (!focused && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            focused = true;
        }
    }
}

void ValueDialog::Initialize(const ObjectRef &value)
{
    m_value = value;
    // Title and prompt are separate steps, so an unreadable Caption still leaves a prompt.
    // initializeControl is not wrapped here: an error that escapes it also skips the prompt and
    // leaves Initialize.
    step([&] { setWindowTitle(CStr(read(u"Caption"))); });
    initializeControl();
    step([&] { lblCaption->setText(CStr(read(u"Message"))); });
}

Variant ValueDialog::read(const char16_t *member) const
{
    if (!m_value)
        raiseError(Errors::ObjectVariableNotSet);
    return m_value->get(QStringView(member));
}

void ValueDialog::assignReturnValue(const Variant &value)
{
    if (!m_value)
        raiseError(Errors::ObjectVariableNotSet);
    m_value->let(u"ReturnValue", value);
}

void ValueDialog::reject()
{
    // The empty text is what makes Execute answer False. It is assigned before closing, and inside
    // a step, so a refused assignment still lets the dialog close.
    step([&] { assignReturnValue(Variant(QString())); });
    QDialog::reject();
}

} // namespace dvUILibrary
