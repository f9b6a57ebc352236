/*
 * Lets the user edit a session's logging settings in a modal dialog and starts or declines the log
 * when it closes. open() fills the controls from the session, shows the dialog and discards it
 * afterwards; OK copies the controls back and calls the log, Cancel calls the log with 0. The
 * chosen path waits in m_logFileTag until OK, but a normalised log path and the line delimiter
 * choice go into the session while the dialog is still open. Change handlers keep the preview, the
 * enabled controls and the visible timestamp frame in step.
 */
#include "session/datapath/frmLogOptions.h"

#include "platform/ui/ModalWait.h"
#include "session/datapath/SessionLog.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "foundation/modGeneric.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/UpDownControl.h"
#include "platform/ui/WindowFit.h"
#include "session/core/SessionSteps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace {

// The guarded pointer turns null by itself if the dialog is destroyed elsewhere, for instance
// together with its parent window.
QPointer<frmLogOptions> &theInstance()
{
    static QPointer<frmLogOptions> dialog;
    return dialog;
}

// When set, the hook is called in place of the modal loop in open(), and its return counts as the
// end of the dialog.
std::function<void(frmLogOptions &)> &showHook()
{
    static std::function<void(frmLogOptions &)> hook;
    return hook;
}

QString logFilesFolder()
{
    return ProgramLocations::applicationDataDirectory() + QStringLiteral("/Log Files");
}

// The characters a file name cannot hold become "_".
QString cleanFileName(QString name)
{
    // Applied to a bare name, never a full path, since the slashes would be replaced too:
    // "host:23" becomes "host_23".
    for (const QChar c : QStringLiteral(":\\/*?|<>"))
        name.replace(c, QLatin1Char('_'));
    return name;
}

void messageBox(const char *text, int icon)
{
    ui::prompts().msgBox(QString::fromLatin1(text), ui::vbOKOnly | icon, DocumentFileHeader::programTitle);
}

} // namespace

frmLogOptions &frmLogOptions::instance()
{
    if (!theInstance())
        theInstance() = new frmLogOptions;
    return *theInstance();
}

frmLogOptions *frmLogOptions::existing()
{
    return theInstance();
}

void frmLogOptions::setShowHook(std::function<void(frmLogOptions &)> hook)
{
    showHook() = std::move(hook);
}

void frmLogOptions::unload()
{
    if (frmLogOptions *dialog = theInstance()) {
        // The pointer is cleared first, so instance() makes a fresh dialog from here on. Deletion
        // is deferred because OK and Cancel call this from inside the dialog's own click handlers,
        // which must be able to return.
        theInstance() = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
}

void frmLogOptions::open(SessionCore &window, StatusPort &status, SessionLog &log)
{
    frmLogOptions &dialog = instance();
    dialog.InitializeLogOptions(window, status, log);
    // The frames the session calls for are in place: the dialog opens at their size.
    ui::fitWindowToLayout(dialog);
    // The dialog can be unloaded while it is shown, so it is watched through a guarded pointer and
    // not through the reference.
    QPointer<frmLogOptions> shown(&dialog);
    if (showHook()) {
        showHook()(dialog);
    } else {
        // The flags are passed along because setParent with a parent alone would clear the window
        // flag and turn the dialog into a child widget embedded in that window.
        dialog.setParent(window.window().window(), dialog.windowFlags());
        ui::execModal(dialog);
    }
    // OK and Cancel have already unloaded the dialog; this covers other ways of closing it.
    // Comparing with the current instance keeps a dialog opened in the meantime from being
    // discarded.
    if (shown && theInstance() == shown)
        unload();
}

frmLogOptions::frmLogOptions()
{
    setWindowTitle(QStringLiteral("Logging Options"));
    setModal(true);
    build();
}

void frmLogOptions::build()
{
    // The settings scroll where the screen is too small for them; OK and Cancel stay in view.
    auto *body = new QWidget(this);
    // The group boxes below are created with the dialog as parent; adding them to this layout
    // moves them into body, so they scroll with it.
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);

    Frame5 = new QGroupBox(QStringLiteral("Raw Data"), this);
    chkRaw = new QCheckBox(QStringLiteral("Log Raw Data Feed (No Formatting)"), Frame5);
    (new QVBoxLayout(Frame5))->addWidget(chkRaw);
    layout->addWidget(Frame5);

    Frame1 = new QGroupBox(QStringLiteral("Log File"), this);
    optLogAppend[1] = new QRadioButton(QStringLiteral("Append File Number to file name."), Frame1);
    optLogAppend[0] = new QRadioButton(QStringLiteral("Append Date to file name. (YYYY-MM-DD)"), Frame1);
    // Button ids equal the array indexes. The group makes the two options exclusive, so checking
    // one clears the other.
    auto *appendGroup = new QButtonGroup(Frame1);
    appendGroup->addButton(optLogAppend[0], 0);
    appendGroup->addButton(optLogAppend[1], 1);
    cmdChange = new QPushButton(QStringLiteral("&Change"), Frame1);
    lblLogFile = new QLabel(QStringLiteral("..."), Frame1);
    lblLogFile->setWordWrap(true);
    auto *fileLayout = new QGridLayout(Frame1);
    fileLayout->addWidget(optLogAppend[1], 0, 0, 1, 2);
    fileLayout->addWidget(optLogAppend[0], 1, 0, 1, 2);
    fileLayout->addWidget(cmdChange, 2, 0);
    fileLayout->addWidget(lblLogFile, 2, 1);
    layout->addWidget(Frame1);

    Frame3 = new QGroupBox(QStringLiteral("Start New Log File"), this);
    chkAutoStart = new QCheckBox(QStringLiteral("Auto start logging when session is opened."), Frame3);
    chkClear = new QCheckBox(QStringLiteral("Auto clear screen buffered data upon new log file. "), Frame3);
    txtFileSize = new QLineEdit(QStringLiteral("0"), Frame3);
    optNewLog[2] = new QRadioButton(QStringLiteral("Start new Log file after number of bytes received:"), Frame3);
    optNewLog[1] = new QRadioButton(QStringLiteral("Start new Log file on date change."), Frame3);
    optNewLog[0] = new QRadioButton(QStringLiteral("Allow Log file to grow continiously"), Frame3);
    auto *newLogGroup = new QButtonGroup(Frame3);
    for (int i = 0; i < 3; ++i)
        newLogGroup->addButton(optNewLog[i], i);
    UpDown2 = new ui::UpDownControl(Frame3);
    UpDown2->setMinimum(0);
    // The spinner stops at 2147483647, the largest size the session's 32-bit field can hold; typed
    // text is checked separately by fileSizeValue().
    UpDown2->setMaximum(std::numeric_limits<qint32>::max());
    UpDown2->setBuddy(txtFileSize);
    UpDown2->setFixedWidth(16);
    Label3 = new QLabel(QStringLiteral("( ***  Recommended to conserve memory.)"), Frame3);
    Label1 = new QLabel(QStringLiteral("Bytes:"), Frame3);
    auto *newLayout = new QGridLayout(Frame3);
    newLayout->addWidget(chkAutoStart, 0, 0, 1, 4);
    newLayout->addWidget(chkClear, 1, 0, 1, 4);
    newLayout->addWidget(optNewLog[2], 2, 0, 1, 4);
    newLayout->addWidget(Label1, 3, 0);
    newLayout->addWidget(txtFileSize, 3, 1);
    newLayout->addWidget(UpDown2, 3, 2);
    newLayout->addWidget(Label3, 3, 3);
    newLayout->addWidget(optNewLog[1], 4, 0, 1, 4);
    newLayout->addWidget(optNewLog[0], 5, 0, 1, 4);
    layout->addWidget(Frame3);

    Frame2 = new QGroupBox(QStringLiteral("Header / Footer"), this);
    chkFooter = new QCheckBox(QStringLiteral("Include Log File Description Footer"), Frame2);
    chkHeader = new QCheckBox(QStringLiteral("Include Log File Description Header"), Frame2);
    auto *headerLayout = new QVBoxLayout(Frame2);
    headerLayout->addWidget(chkHeader);
    headerLayout->addWidget(chkFooter);
    layout->addWidget(Frame2);

    Frame4 = new QGroupBox(QStringLiteral("Log Timestamp"), this);
    auto *stampLayout = new QVBoxLayout(Frame4);
    frameTimestampOptions = new QFrame(Frame4);
    chkIncludeTimeStampLines =
        new QCheckBox(QStringLiteral("Include time stamp on each log data line."), frameTimestampOptions);
    lblTimestampFormatString = new QLabel(QStringLiteral("Timestamp Format String:"), frameTimestampOptions);
    txtTimeStampFormat = new QLineEdit(QStringLiteral("HH:MM:ss.fff"), frameTimestampOptions);
    lblTimestampLineDetection = new QLabel(QStringLiteral("Timestamp Line Detection:"), frameTimestampOptions);
    cboTimestampDelimiter = new QComboBox(frameTimestampOptions);
    // The order matters: the item's index is what is stored as LOGEndOfLineTerminator, and
    // applyEnabling() tests for 3, the custom character. New items belong at the end.
    cboTimestampDelimiter->addItems({
        QStringLiteral("Each line as displayed in the session data window (Default)"),
        QStringLiteral("Each line ends with a <CR> (0x0D) character"),
        QStringLiteral("Each line ends with a <LF> (0x0A) character"),
        QStringLiteral("Each line ends with a custom character"),
        QStringLiteral("Each line is separated based on received data packet"),
    });
    lblCustomTimestampDelimiter =
        new QLabel(QStringLiteral("Custom Line Delimiter:  (single character)"), frameTimestampOptions);
    txtLogEndLineTerminator = new QLineEdit(frameTimestampOptions);
    auto *optionsLayout = new QGridLayout(frameTimestampOptions);
    optionsLayout->addWidget(chkIncludeTimeStampLines, 0, 0, 1, 2);
    optionsLayout->addWidget(lblTimestampFormatString, 1, 0);
    optionsLayout->addWidget(txtTimeStampFormat, 1, 1);
    optionsLayout->addWidget(lblTimestampLineDetection, 2, 0);
    optionsLayout->addWidget(cboTimestampDelimiter, 2, 1);
    optionsLayout->addWidget(lblCustomTimestampDelimiter, 3, 0);
    optionsLayout->addWidget(txtLogEndLineTerminator, 3, 1);
    frameLogRaw = new QFrame(Frame4);
    Label4 = new QLabel(QStringLiteral("Timestamps cannot be included when logging the RAW data feed."), frameLogRaw);
    (new QVBoxLayout(frameLogRaw))->addWidget(Label4);
    frameSessionTimestamp = new QFrame(Frame4);
    Label2 = new QLabel(QStringLiteral("Timestamps have been enabled in the session properties for the data view.  "
                                       "This existing timestamp information will be recorded in the log file."),
                        frameSessionTimestamp);
    Label2->setWordWrap(true);
    (new QVBoxLayout(frameSessionTimestamp))->addWidget(Label2);
    // All three frames share one layout; showTimestampFrame() leaves one of them visible, so the
    // group box shows a single set of contents.
    for (QFrame *frame : {frameTimestampOptions, frameLogRaw, frameSessionTimestamp})
        stampLayout->addWidget(frame);
    layout->addWidget(Frame4);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(ui::scrollWhenTooLarge(body, this));
    outer->addLayout(buttons);

    // Connected after the controls are built, so setting their starting values, such as the first
    // combo item, calls no handler.
    connect(cmdOK, &QPushButton::clicked, this, &frmLogOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogOptions::cmdCancel_Click);
    connect(cmdChange, &QPushButton::clicked, this, &frmLogOptions::cmdChange_Click);
    connect(chkRaw, &QCheckBox::toggled, this, &frmLogOptions::chkRaw_Click);
    connect(chkIncludeTimeStampLines, &QCheckBox::toggled, this, &frmLogOptions::chkIncludeTimeStampLines_Click);
    connect(cboTimestampDelimiter, &QComboBox::currentIndexChanged, this, &frmLogOptions::cboTimestampDelimiter_Click);
    // A change of choice toggles two buttons, the one left and the one taken; testing on runs the
    // handler once, for the new choice.
    for (QRadioButton *option : optNewLog)
        connect(option, &QRadioButton::toggled, this, [this](bool on) { if (on) optNewLog_Click(); });
    for (QRadioButton *option : optLogAppend)
        connect(option, &QRadioButton::toggled, this, [this](bool on) { if (on) optLogAppend_Click(); });
    for (QLineEdit *box : {txtFileSize, txtTimeStampFormat, txtLogEndLineTerminator})
        box->installEventFilter(this);
}

void frmLogOptions::InitializeLogOptions(SessionCore &window, StatusPort &status, SessionLog &log)
{
    // Set before any control is filled, because the setChecked and setCurrentIndex calls below
    // fire handlers that read SessionWindow.
    SessionWindow = SessionHandle(window);
    m_status = &status;
    m_log = &log;
    if (!window.session())
        return;
    clsSession &s = *window.session();
    sessionStep(*this, [&] {
        chkHeader->setChecked(s.LOGHeader);
        chkFooter->setChecked(s.LOGFooter);
    });
    sessionStep(*this, [&] {
        // The buttons are exclusive and checked in turn, so the last match wins: with both
        // LOGAutoDate and LOGAutoSize set, the size option ends up chosen.
        if (!s.LOGAutoDate && !s.LOGAutoSize)
            optNewLog[0]->setChecked(true);
        if (s.LOGAutoDate)
            optNewLog[1]->setChecked(true);
        if (s.LOGAutoSize)
            optNewLog[2]->setChecked(true);
        // Called directly as well, because a button that was already checked sends no toggled
        // signal and the naming options would keep their old visibility.
        optNewLog_Click();
    });
    sessionStep(*this, [&] { txtFileSize->setText(QString::number(s.LOGMaxFileSize)); });
    sessionStep(*this, [&] {
        chkClear->setChecked(s.LOGAutoClear);
        chkAutoStart->setChecked(s.LOGAutoStart);
        chkIncludeTimeStampLines->setChecked(s.LOGTimeStampLines);
    });
    sessionStep(*this, [&] {
        txtTimeStampFormat->setText(s.LOGTimeStampFormat);
        // If the index changes, the handler writes it back to the session and refreshes the
        // enabling; the value written is the one just read.
        cboTimestampDelimiter->setCurrentIndex(s.LOGEndOfLineTerminator);
        txtLogEndLineTerminator->setText(s.LOGEndOfLineTerminatorChar);
    });
    sessionStep(*this, [&] {
        // The session's name, without the quick-connect mark, as a file name.
        QString name = s.sSessionName;
        // The mark is five characters with its space and is matched in either case: "<QC> host:23"
        // gives "host:23", and so a default file named "host_23.log".
        if (name.left(5).toUpper() == QLatin1String("<QC> "))
            name = name.mid(5);
        if (s.sLogFile.isEmpty())
            s.sLogFile = logFilesFolder() + QLatin1Char('/') + cleanFileName(name) + QStringLiteral(".log");
    });
    sessionStep(*this, [&] {
        // The last part alone is cleaned, so the folder stays as given: "/var/log/a:b.log" becomes
        // "/var/log/a_b.log". The result goes back into the session as well as into m_logFileTag,
        // even if the user later cancels.
        const QString path = clsFileIO::toLinuxPath(s.sLogFile);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // A path without a folder goes into the log folder.
        QString folder = slash < 0 ? logFilesFolder() : path.left(slash + 1);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        s.sLogFile = folder + cleanFileName(path.mid(slash + 1));
        m_logFileTag = s.sLogFile;
    });
    sessionStep(*this, [&] {
        // Unchecking the checked button of an exclusive group has no effect; the change comes from
        // whichever of these two calls passes true.
        optLogAppend[0]->setChecked(s.LOGFileAutoDate);
        optLogAppend[1]->setChecked(!s.LOGFileAutoDate);
    });
    // The rest is applied explicitly, since a check box set to the state it already had sends no
    // signal. The preview comes last because it needs the final path and both option groups.
    sessionStep(*this, [&] { applyEnabling(); });
    sessionStep(*this, [&] { chkRaw->setChecked(s.LOGRaw); });
    sessionStep(*this, [&] { chooseTimestampFrame(); });
    sessionStep(*this, [&] { UpdateLogFilePreview(); });
}

void frmLogOptions::applyEnabling()
{
    const bool stamps = chkIncludeTimeStampLines->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{lblTimestampFormatString, txtTimeStampFormat,
                                                              lblTimestampLineDetection, cboTimestampDelimiter})
        control->setEnabled(stamps);
    // The delimiter is read from the session and not from the combo box, so a new choice must be
    // stored there before this runs. The custom character is editable when stamps are on and the
    // stored index is 3.
    const bool custom = stamps && SessionWindow && SessionWindow->session()
                        && SessionWindow->session()->LOGEndOfLineTerminator == 3;
    txtLogEndLineTerminator->setEnabled(custom);
    lblCustomTimestampDelimiter->setEnabled(custom);
}

void frmLogOptions::showTimestampFrame(QFrame *frame)
{
    for (QFrame *f : {frameTimestampOptions, frameLogRaw, frameSessionTimestamp})
        f->setVisible(f == frame);
    frame->raise();
}

void frmLogOptions::chooseTimestampFrame()
{
    const bool sessionStamps = SessionWindow && SessionWindow->session() && SessionWindow->session()->TimestampEnabled;
    // Raw logging takes precedence: its notice shows even when the session stamps its own data.
    // Otherwise the session's stamps replace the options, which remain for a session without them.
    if (chkRaw->isChecked())
        showTimestampFrame(frameLogRaw);
    else
        showTimestampFrame(sessionStamps ? frameSessionTimestamp : frameTimestampOptions);
}

void frmLogOptions::UpdateLogFilePreview()
{
    // A log that grows without limit gets no date or number in its name, so the path is shown as
    // it is.
    if (optNewLog[0]->isChecked()) {
        lblLogFile->setText(m_logFileTag);
        return;
    }
    const qsizetype slash = m_logFileTag.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = m_logFileTag.lastIndexOf(QLatin1Char('.'));
    const QString mark = optLogAppend[0]->isChecked() ? QStringLiteral(" [YYYY-MM-DD]") : QStringLiteral(" [###]");
    // A point before the last slash belongs to a folder, so "/logs.d/run" gets the mark at its
    // end, while "/logs/run.log" becomes "/logs/run [###].log". With neither slash nor point both
    // positions are -1 and the mark also goes at the end.
    if (dot <= slash)
        lblLogFile->setText(m_logFileTag + mark);
    else
        lblLogFile->setText(m_logFileTag.left(dot) + mark + m_logFileTag.mid(dot));
}

void frmLogOptions::optNewLog_Click()
{
    // The date or number choice matters when new files are started, so both buttons hide while the
    // log may grow without limit.
    const bool naming = !optNewLog[0]->isChecked();
    sessionStep(*this, [&] {
        optLogAppend[0]->setVisible(naming);
        optLogAppend[1]->setVisible(naming);
    });
    sessionStep(*this, [&] { UpdateLogFilePreview(); });
}

void frmLogOptions::optLogAppend_Click()
{
    sessionStep(*this, [&] { UpdateLogFilePreview(); });
}

void frmLogOptions::chkIncludeTimeStampLines_Click()
{
    sessionStep(*this, [&] { applyEnabling(); });
}

void frmLogOptions::cboTimestampDelimiter_Click()
{
    // Stored before applyEnabling() runs, which decides from the session's value whether the
    // custom character box is enabled.
    sessionStep(*this, [&] {
        if (SessionWindow && SessionWindow->session())
            SessionWindow->session()->LOGEndOfLineTerminator = std::int16_t(cboTimestampDelimiter->currentIndex());
    });
    sessionStep(*this, [&] { applyEnabling(); });
}

void frmLogOptions::chkRaw_Click()
{
    sessionStep(*this, [&] { chooseTimestampFrame(); });
}

bool frmLogOptions::txtLogEndLineTerminator_Validate()
{
    const QString text = txtLogEndLineTerminator->text();
    // An empty box is accepted. Longer text is cut to its first character, so "ab" becomes "a",
    // and the focus returns to the box.
    if (text.size() <= 1)
        return true;
    messageBox("Only a single character can be defined for the line delimiter", ui::vbInformation);
    txtLogEndLineTerminator->setText(text.left(1));
    txtLogEndLineTerminator->setFocus();
    return false;
}

void frmLogOptions::cmdChange_Click()
{
    // The box starts with the current log file's name, in its folder (the log folder, unless
    // the log was put elsewhere). A log file is one the program makes: a new name is taken,
    // and so is an existing file (logging appends to it).
    ui::FileDialogRequest request;
    const QFileInfo current(m_logFileTag);
    // A relative path or a folder that no longer exists would give the file box no usable start,
    // so the log folder is taken instead.
    request.folder = current.isAbsolute() && current.dir().exists() ? current.absolutePath() : logFilesFolder();
    request.fileName = current.fileName();
    request.filter = QStringLiteral("Log file (*.log)|*.log|Text File (*.txt)|*.txt");
    request.mustExist = false;
    request.confirmOverwrite = false;
    QString chosen;
    if (!ui::prompts().openFile(request, &chosen))
        return;
    // Held in the dialog alone: the session receives the new path when OK is clicked, so Cancel
    // leaves its path alone.
    m_logFileTag = chosen;
    UpdateLogFilePreview();
}

qint64 frmLogOptions::fileSizeValue() const
{
    const QString text = txtFileSize->text();
    qsizetype i = 0;
    // Reads leading digits after spaces and stops at the first other character: " 42" gives 42,
    // "12ab" gives 12, and an empty box or "-5" gives 0.
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Stopping at the first value over 2147483647 also keeps the 64-bit arithmetic from
        // overflowing: the largest possible result is 21474836479. Callers must compare with the
        // 32-bit limit before narrowing.
        if (value > std::numeric_limits<qint32>::max())
            return value; // too large already: no 32-bit value
    }
    return value;
}

void frmLogOptions::cmdOK_Click()
{
    // The size counts here just when the size option is chosen; under the other options an empty
    // or zero size is accepted. On refusal nothing has been written and the dialog stays open.
    if (optNewLog[2]->isChecked() && fileSizeValue() <= 0) {
        messageBox("You must specify a valid file size in bytes for auto new log file function!", ui::vbExclamation);
        txtFileSize->setFocus();
        return;
    }
    // A local copy of the handle, tested before use: if the session has gone while the dialog was
    // open, there is nothing to store and the dialog closes.
    const SessionHandle window = SessionWindow;
    if (!window || !window->session()) {
        unload();
        return;
    }
    clsSession &s = *window->session();
    s.LOGHeader = chkHeader->isChecked();
    s.LOGFooter = chkFooter->isChecked();
    s.LOGAutoDate = optNewLog[1]->isChecked();
    s.LOGAutoSize = optNewLog[2]->isChecked();
    const qint64 size = fileSizeValue();
    // A size too large for the field leaves the session's earlier limit in place instead of
    // storing a wrapped number.
    if (size <= std::numeric_limits<qint32>::max())
        s.LOGMaxFileSize = qint32(size);
    s.LOGAutoClear = chkClear->isChecked();
    s.LOGAutoStart = chkAutoStart->isChecked();
    s.LOGTimeStampLines = chkIncludeTimeStampLines->isChecked();
    s.LOGTimeStampFormat = txtTimeStampFormat->text();
    s.LOGEndOfLineTerminatorChar = txtLogEndLineTerminator->text().trimmed();
    s.LOGEndOfLineTerminator = std::int16_t(cboTimestampDelimiter->currentIndex());
    s.sLogFile = m_logFileTag;
    s.LOGFileAutoDate = optLogAppend[0]->isChecked();
    s.LOGFileAutoNumber = optLogAppend[1]->isChecked();
    // No control stands for this setting, so each OK turns it off.
    s.LOGStripCRLF = false;
    s.LOGRaw = chkRaw->isChecked();
    // Path and log pointer are copied first, so the call does not depend on the session or on this
    // dialog's members while it runs.
    const QString file = s.sLogFile;
    SessionLog *log = m_log;
    sessionStep(*this, [&] { log->LOG_DATA_TO_FILE(1, file); });
    // The handle is tested again because the log call may have ended the session, and the status
    // port is reached just while the window is there.
    if (window)
        sessionStep(*this, [&] { m_status->UpdatePictureStatus(); });
    unload();
}

void frmLogOptions::cmdCancel_Click()
{
    const SessionHandle window = SessionWindow;
    SessionLog *log = m_log;
    // Cancel reports 0 and an empty name to the log, and writes none of the controls to the
    // session.
    if (window)
        sessionStep(*this, [&] { log->LOG_DATA_TO_FILE(0, QString()); });
    unload();
}

bool frmLogOptions::eventFilter(QObject *watched, QEvent *event)
{
    // Selecting everything on entry lets typing replace the old value. The event is not consumed,
    // so the box still handles its own focus change.
    if (event->type() == QEvent::FocusIn && (watched == txtFileSize || watched == txtTimeStampFormat)) {
        static_cast<QLineEdit *>(watched)->selectAll();
    } else if (watched == txtFileSize) {
        // An answer from NumericFieldEvent is final; without one, a key press goes on to the
        // character filter below.
        if (const std::optional<bool> handled = NumericFieldEvent(txtFileSize, event, QString()))
            return *handled;
        const QString text = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->text() : QString();
        // A result of 0 means the key is refused, and returning true keeps it from the box. Keys
        // without exactly one character of text, such as the arrows, are not filtered.
        if (text.size() == 1 && FilterNumericKey(std::int16_t(text.at(0).unicode()), QString()) == 0)
            return true;
    } else if (event->type() == QEvent::FocusOut && watched == txtLogEndLineTerminator) {
        // The check runs as the focus leaves and its result is not needed, because it has already
        // shortened the text and taken the focus back.
        txtLogEndLineTerminator_Validate();
    }
    return QDialog::eventFilter(watched, event);
}
