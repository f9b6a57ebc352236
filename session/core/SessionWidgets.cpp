/*
 * Builds the child controls of a session window. The constructor makes the lasting ones at once;
 * makeErrorPanel() and makeDialPanel() run later, when PanelControl::get() finds its pointer still
 * null. Sizes are written in twips and converted with the window as ruler. Qt's parent-child
 * ownership deletes the controls, so the pointers kept here are plain ones. A button's action has
 * to be set before its panel is first reached, because it is read only while the panel is made.
 */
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

// The box is relative to the parent of w; ruler only supplies the dpi. At 96 dpi {80, 60, 480,
// 480} becomes 5, 4, 32, 32 pixels.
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
    // Font and palette are changed as copies and set back on this label alone, so its parent and
    // siblings keep theirs.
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
        // The setting is parsed as text: " 500 " gives 500 and "0" is kept, while "abc", an empty
        // text or "-1" falls back to the default. A store that raises an AutomationError ends at
        // the same default, so the window can still be built.
        const int lines = automation::CStr(v).trimmed().toInt(&ok);
        return ok && lines >= 0 ? lines : LineViewControl::DefaultMaxLines;
    } catch (const automation::AutomationError &) {
        return LineViewControl::DefaultMaxLines;
    }
}

void connectButton(QPushButton *button, const SessionWidgets::ButtonAction &action)
{
    // The context is the connection's receiver, so Qt drops the connection when that object is
    // destroyed. The function is copied in, and a later change to the action does not reach the
    // button. Without a living context or a function, the button stays unconnected.
    if (action.context && action.run)
        QObject::connect(button, &QPushButton::clicked, action.context.data(), action.run);
}

} // namespace

// The window is kept by pointer because the panel makers need it as parent and ruler long after
// this constructor has returned.
SessionWidgets::SessionWidgets(QMainWindow &window)
    : m_window(&window)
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
    // Otherwise the combo box would add the typed text to its list by itself on Enter, and that
    // list is the command history.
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
        // This size is in pixels, not twips, so it stays 22 by 22 at every dpi.
        pictStatus[i]->resize(22, 22);
        pictStatus[i]->hide();
    }

    // The null image fills index 0 so that the approval mark lands on index 1, its bit number. A
    // picture that fails to load still takes its place as a null image.
    ImageList1 = {QImage(), shippedImage(QStringLiteral("approval.xpm"))};

    lblBuffering = new QLabel(&window);
    lblBuffering->setObjectName(QStringLiteral("lblBuffering"));
    lblBuffering->hide();
}

// Each panel is made hidden, as the window's last child; whoever shows it raises it.
void SessionWidgets::makeErrorPanel()
{
    const QWidget &ruler = *m_window;
    auto *frame = new QFrame(m_window);
    frame->setObjectName(QStringLiteral("frameError"));
    frame->setFrameShape(QFrame::Box);
    // A plain child widget does not fill its background by itself; without this the views beneath
    // would show through the panel.
    frame->setAutoFillBackground(true);
    frame->resize(twips::toPixelsX(&ruler, 5175), twips::toPixelsY(&ruler, 2295));
    auto *image = new QLabel(frame);
    place(image, ruler, {80, 60, 480, 480});
    image->setPixmap(m_window->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    QLabel *name = label(frame, ruler, "Name", {840, 200, 3615, 375}, true);
    auto *message = new QPlainTextEdit(frame);
    message->setReadOnly(true);
    place(message, ruler, {120, 720, 4935, 1095});
    auto *ok = new QPushButton(QStringLiteral("OK"), frame);
    place(ok, ruler, {1800, 1850, 1695, 375});
    frame->hide();
    // The handles are set together, so one call serves whichever control was reached first. The
    // code above works on locals, since going through a handle that is still null would enter this
    // method again.
    frameError.m_control = frame;
    imgError.m_control = image;
    lblSessionName.m_control = name;
    txtErrorMessage.m_control = message;
    cmdErrorOK.m_control = ok;
    connectButton(ok, errorOK);
}

void SessionWidgets::makeDialPanel()
{
    const QWidget &ruler = *m_window;
    auto *frame = new QFrame(m_window);
    frame->setObjectName(QStringLiteral("frameDial"));
    frame->setFrameShape(QFrame::Box);
    frame->resize(twips::toPixelsX(&ruler, 3975), twips::toPixelsY(&ruler, 1610));
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    frame->setPalette(white);
    // The white set in the palette is painted only because the fill is on.
    frame->setAutoFillBackground(true);
    label(frame, ruler, "Attempting Modem Connection ...", {120, 85, 3615, 255}, true);
    label(frame, ruler, "Modem:", {240, 480, 735, 255});
    // Labels that have a handle are kept in locals; the fixed captions are reached by nobody later
    // and simply live as children of the frame.
    QLabel *modem = label(frame, ruler, "---", {1080, 480, 2775, 255});
    label(frame, ruler, "Status:", {240, 740, 735, 255});
    QLabel *status = label(frame, ruler, "###-###-####", {1080, 735, 2775, 255});
    label(frame, ruler, "Time Remaining:", {240, 1120, 1455, 255}, false, true);
    QLabel *remaining = label(frame, ruler, "00:00", {240, 1320, 1455, 255}, false, true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), frame);
    place(cancel, ruler, {2640, 1080, 1095, 375});
    frame->hide();
    // As in the error panel, the handles are filled only once the whole panel stands.
    frameDial.m_control = frame;
    lblModemName.m_control = modem;
    lblDialStatus.m_control = status;
    lblDialTimeRemaining.m_control = remaining;
    cmdCancelDial.m_control = cancel;
    connectButton(cancel, cancelDial);
}

// The name is appended as it is, so it must carry its extension. The file is read on each call;
// nothing is cached.
QImage SessionWidgets::shippedImage(const QString &name)
{
    return QImage(ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/") + name);
}
