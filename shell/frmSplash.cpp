/*
 * Builds the start-up window and drives it with one repeating timer. Form_Load either passes the
 * command line to a running instance and returns a status, or stores it for the main window and
 * starts the timer. From then on tmrStart_Timer advances the bar until it shows the main window
 * and closes, unless cmdExit_Click stops the timer first. The logo and the link both lead to
 * imageLogo_Click.
 */
#include "shell/frmSplash.h"

#include "documents/ProgramInfo.h"
#include "foundation/clsLogger.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/SingleInstance.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

frmSplash::frmSplash(const QString &commandLine, std::function<void()> showMainWindow, HandOff handOff,
                     QString &keptCommandLine, QWidget *parent)
    : QWidget(parent)
    , m_commandLine(commandLine)
    , m_showMainWindow(std::move(showMainWindow))
    , m_handOff(std::move(handOff))
    , m_keptCommandLine(keptCommandLine)
{
    // close deletes the object, so it has to be created with new. Qt defers that deletion to the
    // event loop, which is why methods here can call close and still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zelmor Terminal Emulator"));

    imageLogo = new QLabel(this);
    imageLogo->setPixmap(ProgramLogo(64));
    // QLabel has no clicked signal, so eventFilter watches the logo's mouse events instead.
    imageLogo->installEventFilter(this);
    Label4 = new QLabel(QStringLiteral("Zelmor Terminal Emulator"), this);
    QFont title = Label4->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    Label4->setFont(title);
    lblVersion = new QLabel(QStringLiteral("Version"), this);
    const QString address = HomepageAddress();
    linkHomepage = new QLabel(this);
    linkHomepage->setTextFormat(Qt::RichText);
    // The link target is only a placeholder: linkActivated is handled in code and its argument
    // ignored. The address is escaped because the label renders rich text.
    linkHomepage->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(address.toHtmlEscaped()));
    linkHomepage->setVisible(!address.isEmpty());
    connect(linkHomepage, &QLabel::linkActivated, this, [this] { imageLogo_Click(); });
    if (!address.isEmpty())
        imageLogo->setCursor(Qt::PointingHandCursor);
    pb = new QProgressBar(this);
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    pb->hide();
    tmrStart = new QTimer(this);
    tmrStart->setInterval(10);
    connect(tmrStart, &QTimer::timeout, this, &frmSplash::tmrStart_Timer);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    connect(cmdExit, &QPushButton::clicked, this, &frmSplash::cmdExit_Click);

    auto *texts = new QVBoxLayout;
    texts->addWidget(Label4);
    texts->addWidget(lblVersion);
    texts->addWidget(linkHomepage);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(imageLogo, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(pb, 1);
    bottom->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    // At least 420 pixels wide, with the height left to the layout: a hint of 380 by 120 becomes
    // 420 by 120.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

std::optional<int> frmSplash::Form_Load()
{
    // Serial ports need no registration with the system here: nothing to do before the
    // instance test.
    try {
        // Both conditions are needed: with MultiInstance on, a second start carries on as a normal
        // one.
        if (ProgramInstance().anotherInstanceRunning() && !objPreferences.MultiInstance) {
            const int status = m_handOff(m_commandLine);
            close();
            return status;
        }
        lblVersion->setText(QStringLiteral("Version ") + ProgramVersionText());
        // An empty command line leaves the kept one as it was. The "-debug" test below looks at
        // the kept text, so it also clears a value that was there before.
        if (!m_commandLine.isEmpty())
            m_keptCommandLine = m_commandLine;
        if (m_keptCommandLine == QLatin1String("-debug"))
            m_keptCommandLine.clear();
        tmrStart->start();
    } catch (const std::exception &e) {
        objLogger.error(QStringLiteral("SLASH - ERROR: ") + QString::fromLocal8Bit(e.what()));
    }
    return std::nullopt;
}

void frmSplash::tmrStart_Timer()
{
    pb->setVisible(true);
    // The empty text before the first tick converts to 0, so the first tick counts as 1. At 10 ms
    // a tick, the hundredth comes after about one second.
    const int ticks = tmrStartTag.toInt() + 1;
    tmrStartTag = QString::number(ticks);
    pb->setValue(ticks);
    if (ticks != 100)
        return;
    // Stopped before the callback, so that no further tick arrives if showing the main window runs
    // an event loop of its own.
    tmrStart->stop();
    cmdExit->hide();
    if (m_showMainWindow)
        m_showMainWindow();
    close();
}

// Stopping the timer first keeps the hundredth tick from showing the main window after the user
// chose to leave.
void frmSplash::cmdExit_Click()
{
    tmrStart->stop();
    cmdExit->setEnabled(false);
    close();
}

void frmSplash::imageLogo_Click()
{
    if (!HomepageAddress().isEmpty())
        OpenHomepage();
}

// The event type is tested before the cast, since only mouse events may be read as QMouseEvent.
// Returning true consumes the click; other events take the normal path.
bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imageLogo && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        imageLogo_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
