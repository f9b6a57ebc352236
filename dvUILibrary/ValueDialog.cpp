#include "dvUILibrary/ValueDialog.h"

#include "platform/automation/Conversions.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

using namespace automation;

namespace dvUILibrary {

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int CancelLeft = 2160;
constexpr int OkLeft = 3360;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;

} // namespace

ValueDialog::ValueDialog(const Layout &layout) : QDialog(nullptr)
{
    // A tool window with a title only: no minimise, maximise or close command, no icon.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    setWindowIcon(QIcon(blank));
    setModal(true);
    setFixedSize(pixels(layout.client.width()), pixels(layout.client.height()));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(pixels(layout.frame));
    lblCaption = new QLabel(Frame1);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(pixels(LabelRect));
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCaption->setWordWrap(true);

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(pixels(QRect(CancelLeft, layout.buttonTop, ButtonWidth, ButtonHeight)));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(pixels(QRect(OkLeft, layout.buttonTop, ButtonWidth, ButtonHeight)));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { acceptValue(); });
    connect(cmdCancel, &QPushButton::clicked, this, &ValueDialog::reject);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

int ValueDialog::pixels(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

QRect ValueDialog::pixels(const QRect &twips)
{
    return QRect(pixels(twips.x()), pixels(twips.y()), pixels(twips.width()), pixels(twips.height()));
}

void ValueDialog::setTabOrder(std::initializer_list<QWidget *> order)
{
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
    step([&] { assignReturnValue(Variant(QString())); });
    QDialog::reject();
}

} // namespace dvUILibrary
