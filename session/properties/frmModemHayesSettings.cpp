/*
 * Edits the Hayes modem strings and dialing options of the session that Session points to, which
 * has to be set before Show. Form_Load copies the session into the controls, and OK copies the
 * controls back into the session object; writing the session file is not done here. An empty
 * stored string stands for the built-in default, so loading and storing translate between the two.
 * Without a session the controls keep what they hold and OK just closes the dialog.
 */
#include "session/properties/frmModemHayesSettings.h"

#include "documents/DocumentSteps.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/WindowFit.h"
#include "model/clsSession.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Holds the one hook shared by all instances; while it is empty, Show runs the dialog modally.
std::function<void(frmModemHayesSettings &)> &showHook()
{
    static std::function<void(frmModemHayesSettings &)> hook;
    return hook;
}

// A plain label made to look like a link. It has no click signal, so the constructor installs an
// event filter on each one.
QLabel *resetLink(QWidget *parent)
{
    auto *link = new QLabel(QStringLiteral("reset"), parent);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

} // namespace

// Form_Load and cmdDone_Click both compare or fill in with this text. Changing it also changes
// what sessions with an empty stored string show.
const QString frmModemHayesSettings::DefaultInit = QStringLiteral("ATE0L1M0Q0V1&C1&D2&S1");
const QString frmModemHayesSettings::DefaultAnswer = QStringLiteral("ATA");

void frmModemHayesSettings::setShowHook(std::function<void(frmModemHayesSettings &)> hook)
{
    showHook() = std::move(hook);
}

frmModemHayesSettings::frmModemHayesSettings(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Hayes Compatible Modem Settings"));
    const QFont fixed(QStringLiteral("Courier New"));

    Label47 = new QLabel(QStringLiteral("Modem Init String:"), this);
    txtInit = new QLineEdit(DefaultInit, this);
    txtInit->setFont(fixed);
    linkResetInit = resetLink(this);
    Label49 = new QLabel(QStringLiteral("Modem Answer String:"), this);
    txtAnswer = new QLineEdit(DefaultAnswer, this);
    txtAnswer->setFont(fixed);
    lblResetAnswer = resetLink(this);
    chkWaitForDialTone = new QCheckBox(QStringLiteral("Wait for dial tone before dialing"), this);
    optDial[0] = new QRadioButton(QStringLiteral("Tone Dialing"), this);
    optDial[1] = new QRadioButton(QStringLiteral("Pulse Dialing"), this);
    cmdDone = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdDone->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(Label47, 0, 0, 1, 2);
    grid->addWidget(txtInit, 1, 0);
    grid->addWidget(linkResetInit, 1, 1);
    grid->addWidget(Label49, 2, 0, 1, 2);
    grid->addWidget(txtAnswer, 3, 0);
    grid->addWidget(lblResetAnswer, 3, 1);
    grid->addWidget(chkWaitForDialTone, 4, 0, 1, 2);
    auto *dial = new QHBoxLayout;
    dial->addWidget(optDial[0]);
    dial->addWidget(optDial[1]);
    grid->addLayout(dial, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    // The title bar shows the whole caption (in the bold face most title bars use), with
    // room left for its close button.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // A spacer of no height that only forces a minimum width. With a caption 200 pixels wide and a
    // font height of 16, the layout gets at least 200 + 4 * 16 = 264 pixels. It has to be in the
    // layout before the window is fitted to it.
    layout->addSpacerItem(new QSpacerItem(title.horizontalAdvance(windowTitle()) + 4 * title.height(), 0,
                                          QSizePolicy::Fixed, QSizePolicy::Minimum));
    ui::fitWindowToLayout(*this);

    linkResetInit->installEventFilter(this);
    lblResetAnswer->installEventFilter(this);
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmModemHayesSettings::Show()
{
    Form_Load();
    if (showHook()) {
        showHook()(*this);
        return;
    }
    // Blocks the owner's window while the dialog is open, not the whole application.
    setWindowModality(Qt::WindowModal);
    ui::execModal(*this);
}

void frmModemHayesSettings::Form_Load()
{
    if (!Session)
        return;
    // Tone dialing is button 0 and pulse dialing button 1. The two share a parent, so checking one
    // unchecks the other.
    documentStep([&] { optDial[Session->ModemToneDialing ? 0 : 1]->setChecked(true); });
    documentStep([&] { chkWaitForDialTone->setChecked(Session->ModemWaitForDialTone); });
    // The defaults go in first and the session's own strings replace them in the next step. A
    // string that is empty, or a step that fails, thus leaves the default in the box and no text
    // from an earlier showing.
    documentStep([&] {
        txtInit->setText(DefaultInit);
        txtAnswer->setText(DefaultAnswer);
    });
    documentStep([&] {
        if (!Session->ModemHayesInit.isEmpty())
            txtInit->setText(Session->ModemHayesInit);
        if (!Session->ModemHayesAnswer.isEmpty())
            txtAnswer->setText(Session->ModemHayesAnswer);
    });
}

void frmModemHayesSettings::cmdDone_Click()
{
    if (Session) {
        // Each value is stored in its own step, so one that fails does not keep the others from
        // being stored.
        documentStep([&] { Session->ModemToneDialing = optDial[0]->isChecked(); });
        documentStep([&] { Session->ModemWaitForDialTone = chkWaitForDialTone->isChecked(); });
        // The default itself is kept as the empty text (case counts).
        documentStep([&] { Session->ModemHayesInit = txtInit->text() == DefaultInit ? QString() : txtInit->text(); });
        // A box the user has emptied is stored as empty too, so the next load shows "ATA" again.
        documentStep([&] {
            Session->ModemHayesAnswer = txtAnswer->text() == DefaultAnswer ? QString() : txtAnswer->text();
        });
    }
    accept();
}

void frmModemHayesSettings::cmdCancel_Click()
{
    reject();
}

void frmModemHayesSettings::linkResetInit_Click()
{
    // Changes the box alone; the session gets the default when OK is clicked, and Cancel still
    // drops it.
    txtInit->setText(DefaultInit);
}

void frmModemHayesSettings::lblResetAnswer_Click()
{
    txtAnswer->setText(DefaultAnswer);
}

bool frmModemHayesSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release, so a press alone does not reset anything.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == linkResetInit)
            linkResetInit_Click();
        else if (watched == lblResetAnswer)
            lblResetAnswer_Click();
    }
    // The event is passed on even after a reset, so the label still gets its normal handling.
    return QDialog::eventFilter(watched, event);
}
