/*
 * Builds a fixed modal dialog and turns two plain labels, the logo and the web address, into
 * clickable links. The constructor makes the widgets, lays them out in a grid and fits the window
 * to the result. It also installs the dialog as event filter on both labels, so their mouse events
 * pass through eventFilter before the labels see them. ShowAboutBox is the entry point and makes a
 * new dialog for each showing.
 */
#include "shell/frmAbout.h"

#include "documents/ProgramInfo.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/WindowFit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" About"));
    setModal(true);

    imageLogo = new QLabel(this);
    imageLogo->setPixmap(ProgramLogo(64));
    imageLogo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so its mouse events are watched instead.
    imageLogo->installEventFilter(this);

    lblName = new QLabel(QStringLiteral("Zelmor Terminal Emulator"), this);
    QFont bold = lblName->font();
    bold.setBold(true);
    // Scaled from the label's own font, so the name keeps its proportion to the other text: 10
    // points become 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblName->setFont(bold);
    lblVersion = new QLabel(QStringLiteral("Version ") + ProgramVersionText(), this);

    Label3 = new QLabel(
        QStringLiteral("Terminal software for working with hosts such as embedded devices, network routers and "
                       "terminal servers, over serial lines (RS232, RS422, RS485) and networks (TELNET, SSH2), "
                       "with VT100 and Linux terminal emulation and the file-transfer protocols X-Modem, "
                       "Y-Modem, Z-Modem and Kermit."),
        this);
    Label3->setWordWrap(true);

    linkHomepage = new QLabel(this);
    const QString address = HomepageAddress();
    linkHomepage->setText(address.toHtmlEscaped());
    linkHomepage->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    linkHomepage->setCursor(Qt::PointingHandCursor);
    linkHomepage->installEventFilter(this);
    linkHomepage->setVisible(!address.isEmpty());

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->addWidget(imageLogo, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblName, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(linkHomepage, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // A word-wrapped label can shrink to a narrow, tall column, so its width is set before the
    // window is fitted to the layout.
    Label3->setMinimumWidth(ui::textColumns(*Label3, 50));
    ui::fitWindowToLayout(*this);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button, as a push button does. The logo has no test for an
    // empty address, while the link needs one. Returning true ends the event here; everything else
    // goes on to QDialog.
    if ((watched == imageLogo || (watched == linkHomepage && !HomepageAddress().isEmpty()))
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        OpenHomepage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox()
{
    frmAbout box;
    ui::execModal(box);
}
