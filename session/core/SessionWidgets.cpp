#include "session/core/SessionWidgets.h"

#include "foundation/ProgramLocations.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBar.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/ui/InstalledFont.h"
#include "session/core/SessionTwips.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

struct Box {
    int left, top, width, height; // twips
};

void place(QWidget *w, const QWidget &ruler, Box b)
{
    w->setGeometry(twips::toPixelsX(&ruler, b.left), twips::toPixelsY(&ruler, b.top),
                   twips::toPixelsX(&ruler, b.width), twips::toPixelsY(&ruler, b.height));
}

QLabel *label(QWidget *parent, const QWidget &ruler, const char *text, Box b, bool bold = false,
              bool grey = false)
{
    auto *l = new QLabel(QString::fromLatin1(text), parent);
    place(l, ruler, b);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    if (grey) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::gray);
        l->setPalette(p);
    }
    return l;
}

// The lines the line view keeps: the settings store's "LineViewMaxLines" (0: no limit).
int lineViewMaxLines()
{
    try {
        const automation::Variant v = objRegistry->SettingGet(
            QString(), QStringLiteral("LineViewMaxLines"), automation::Variant(LineViewControl::DefaultMaxLines));
        bool ok = false;
        const int lines = automation::CStr(v).trimmed().toInt(&ok);
        return ok && lines >= 0 ? lines : LineViewControl::DefaultMaxLines;
    } catch (const automation::AutomationError &) {
        return LineViewControl::DefaultMaxLines;
    }
}

} // namespace

SessionWidgets::SessionWidgets(QMainWindow &window)
{
    const QWidget &ruler = window;

    RT = new LineViewControl(&window);
    RT->setObjectName(QStringLiteral("RT"));
    RT->setMaxLines(lineViewMaxLines());
    // The line view is the window's client control. The window's size hint counts the text
    // it is to show, not the view's own hint; the layout keeps placing it while the terminal
    // view stands in its place, so that view follows the window's size.
    QSizePolicy clientPolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    clientPolicy.setRetainSizeWhenHidden(true);
    RT->setSizePolicy(clientPolicy);
    TelnetDLX = new TerminalViewControl(&window);
    TelnetDLX->setObjectName(QStringLiteral("TelnetDLX"));
    TelnetDLX->hide();

    const QFont boxFont = ui::installedFont(QStringLiteral("Courier New"));
    cbCMD = new QComboBox(&window);
    cbCMD->setObjectName(QStringLiteral("cbCMD"));
    cbCMD->setEditable(true);
    cbCMD->setInsertPolicy(QComboBox::NoInsert);
    cbCMD->setFont(boxFont);
    cbCMD->resize(twips::toPixelsX(&ruler, 1755), twips::toPixelsY(&ruler, 330));
    for (int i = 0; i < 2; ++i) {
        commandWrapper[i] = new QLineEdit(&window);
        commandWrapper[i]->setObjectName(QStringLiteral("commandWrapper%1").arg(i));
        commandWrapper[i]->setFont(boxFont);
        commandWrapper[i]->resize(twips::toPixelsX(&ruler, 1695), twips::toPixelsY(&ruler, 285));
    }

    abSession = new CommandBar(&window);
    abSession->setObjectName(QStringLiteral("abSession"));

    for (int i = 0; i < int(pictStatus.size()); ++i) {
        pictStatus[i] = new QLabel(&window);
        pictStatus[i]->setObjectName(QStringLiteral("pictStatus%1").arg(i));
        pictStatus[i]->resize(22, 22);
        pictStatus[i]->hide();
    }

    ImageList1 = {QImage(), shippedImage(QStringLiteral("approval.xpm"))};

    frameError = new QFrame(&window);
    frameError->setObjectName(QStringLiteral("frameError"));
    frameError->setFrameShape(QFrame::Box);
    frameError->setAutoFillBackground(true);
    frameError->resize(twips::toPixelsX(&ruler, 5175), twips::toPixelsY(&ruler, 2295));
    imgError = new QLabel(frameError);
    place(imgError, ruler, {80, 60, 480, 480});
    imgError->setPixmap(window.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    lblSessionName = label(frameError, ruler, "Name", {840, 200, 3615, 375}, true);
    txtErrorMessage = new QPlainTextEdit(frameError);
    txtErrorMessage->setReadOnly(true);
    place(txtErrorMessage, ruler, {120, 720, 4935, 1095});
    cmdErrorOK = new QPushButton(QStringLiteral("OK"), frameError);
    place(cmdErrorOK, ruler, {1800, 1850, 1695, 375});
    frameError->hide();

    frameDial = new QFrame(&window);
    frameDial->setObjectName(QStringLiteral("frameDial"));
    frameDial->setFrameShape(QFrame::Box);
    frameDial->resize(twips::toPixelsX(&ruler, 3975), twips::toPixelsY(&ruler, 1610));
    QPalette white = frameDial->palette();
    white.setColor(QPalette::Window, Qt::white);
    frameDial->setPalette(white);
    frameDial->setAutoFillBackground(true);
    label(frameDial, ruler, "Attempting Modem Connection ...", {120, 85, 3615, 255}, true);
    label(frameDial, ruler, "Modem:", {240, 480, 735, 255});
    lblModemName = label(frameDial, ruler, "---", {1080, 480, 2775, 255});
    label(frameDial, ruler, "Status:", {240, 740, 735, 255});
    lblDialStatus = label(frameDial, ruler, "###-###-####", {1080, 735, 2775, 255});
    label(frameDial, ruler, "Time Remaining:", {240, 1120, 1455, 255}, false, true);
    lblDialTimeRemaining = label(frameDial, ruler, "00:00", {240, 1320, 1455, 255}, false, true);
    cmdCancelDial = new QPushButton(QStringLiteral("&Cancel"), frameDial);
    place(cmdCancelDial, ruler, {2640, 1080, 1095, 375});
    frameDial->hide();

    lblBuffering = new QLabel(&window);
    lblBuffering->setObjectName(QStringLiteral("lblBuffering"));
    lblBuffering->hide();
}

QImage SessionWidgets::shippedImage(const QString &name)
{
    return QImage(ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/") + name);
}
