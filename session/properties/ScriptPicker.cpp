// The sheet's post-processing script panel: the script files of the chosen language, the
// functions a loaded script offers, and the test that runs one of them on sample text
// while showing what the script asks of its host instead of doing it.
#include "session/properties/SessionPropertiesWindow.h"
#include "session/properties/frmSessionProperties.h"

#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "platform/script/UserWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/cScriptingHostQueue.h"
#include "session/datapath/clsScriptHost.h"

#include <QCollator>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {

const QString kLineEnds = QStringLiteral("\r\n\r\n");
const QString kTestTitle = QStringLiteral("Test Post Processing Script");
const QString kNotificationTitle = QStringLiteral("Post Processing Script Test");

// Shows every message of this panel. The UserWait object lives exactly as long as the message is
// open; the sample prompt in cmdScriptTest_Click is wrapped the same way.
int box(const QString &text, int style, const QString &title)
{
    script::UserWait wait;
    return ui::prompts().msgBox(text, style, title);
}

void notification(const QString &text)
{
    box(text, ui::vbInformation, kNotificationTitle);
}

// The current date and time as scripts write Now.
QString nowText()
{
    // Date and time are taken from one reading of the clock, so they cannot fall on different
    // sides of midnight. Milliseconds are dropped.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return automation::dateToString(automation::dateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                                               t.second()));
}

// What a failed step reports: the automation error's description, or the engine's.
QString failureText(const script::ScriptControl &engine)
{
    // The engine's own description comes first; the fixed timeout text stands in only when it left
    // none.
    if (!engine.error().description.isEmpty())
        return engine.error().description;
    return QStringLiteral("Zelmor.Scripting exceeded the allowed timeout.");
}

} // namespace

void frmSessionProperties::connectScriptPicker()
{
    SessionPropertiesWindow *w = m_window;
    // activated is raised only when the user picks a row. Refilling the list in code therefore
    // loads no script, and cboScriptLanguage_Click has to call cboScriptFile_Click itself.
    connect(w->cboScriptFile, &QComboBox::activated, this, [this] { cboScriptFile_Click(); });
    connect(w->cmdScriptTest, &QPushButton::clicked, this, [this] { cmdScriptTest_Click(); });
    connect(m_scriptHost, &script::ScriptControl::errorOccurred, this, [](const script::ScriptError &e) {
        box(e.description, ui::vbCritical, QStringLiteral("Script Error Encountered"));
    });
    // In place of a live session, the sheet answers the host's requests, and each answer is only a
    // message telling what the script asked for.
    clsScriptHost *host = ScriptHostInterface();
    connect(host, &clsScriptHost::clearRequested, this, [] { notification(QStringLiteral("Cleared Session Data Window")); });
    connect(host, &clsScriptHost::connectRequested, this, [] { notification(QStringLiteral("Session Connect")); });
    connect(host, &clsScriptHost::disconnectRequested, this, [] { notification(QStringLiteral("Session Disconnect")); });
    connect(host, &clsScriptHost::postRequested, this, [](const QString &Data) {
        notification(QStringLiteral("Post Text To Session Data Window") + kLineEnds + Data);
    });
    connect(host, &clsScriptHost::sendRequested, this, [](const QString &Data) {
        notification(QStringLiteral("Send Command to connected device/server:") + kLineEnds + Data);
    });
    connect(host, &clsScriptHost::sendQueueRequested, this, [](const automation::ObjectRef &CommandQueue) {
        // Nothing may be thrown out of a slot, as Qt does not support exceptions passing through a
        // signal, so a failure while building the text ends the notification here.
        try {
            QString text = QStringLiteral("Send command queue to connected device/server:") + kLineEnds;
            // Gives null when the script passed some other object; the loop is then skipped and
            // the message shows its heading alone. Entries are counted from 1.
            auto *queue = dynamic_cast<cScriptingHostQueue *>(CommandQueue.get());
            for (qint16 i = 1; queue && i <= queue->Count(); ++i)
                text += queue->entry(i).Command + QStringLiteral("\r\n");
            notification(text);
        } catch (...) {
        }
    });
}

void frmSessionProperties::cboScriptLanguage_Click()
{
    if (!m_window)
        return;
    try {
        // The file list is rebuilt first and ends with no selection, so the following call finds
        // an empty file name and switches the function box off.
        PopulatePostProcessingScripts();
        cboScriptFile_Click();
    } catch (...) {
    }
}

void frmSessionProperties::PopulatePostProcessingScripts()
{
    if (!m_window)
        return;
    QComboBox *files = m_window->cboScriptFile;
    files->clear();
    // Remembers the language row for which this list was built.
    m_listedLanguage = m_window->cboScriptLanguage->currentIndex();
    // Row 1 lists ".js" files; every other row, also -1 for no selection, lists ".vbs".
    const QString suffix = m_window->cboScriptLanguage->currentIndex() == 1 ? QStringLiteral(".js") : QStringLiteral(".vbs");
    // In the order the file dialogs show a folder (letters whatever their case, numbers
    // by their value); names match their extension exactly.
    const QDir folder(objPreferences.ScriptsDirectory);
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    QCollator order;
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // Numbers compare by value, so "step2.vbs" comes before "step10.vbs". Names the collator holds
    // equal, such as those differing only in case, are ordered by plain comparison, which keeps
    // the result independent of the order the folder was read in.
    std::stable_sort(names.begin(), names.end(), [&order](const QString &a, const QString &b) {
        const int compared = order.compare(a, b);
        return compared != 0 ? compared < 0 : a < b;
    });
    for (const QString &name : names) {
        // The size check drops a file named just ".vbs" or ".js", which has no name before the
        // extension.
        if (name != QLatin1String(".") && name != QLatin1String("..") && name.endsWith(suffix)
            && name.size() > suffix.size())
            files->addItem(name);
    }
    // Adding to an empty list can select its first row, so the selection is cleared to make the
    // user pick a script.
    files->setCurrentIndex(-1);
}

// Brings the engine to a fresh state for one script; both callers add the file's code straight
// afterwards. A language the engine refuses is raised as an automation error, so this must be
// called inside a try block, as both do.
void frmSessionProperties::prepareScriptHost()
{
    script::ScriptControl &engine = *m_scriptHost;
    if (!engine.setLanguage(m_window->cboScriptLanguage->currentText()))
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    engine.setAllowUI(true);
    engine.setUseSafeSubset(false);
    engine.reset();
    // Added after the reset and before any code is loaded, so that the script finds "Host" from
    // its first statement.
    engine.addObject(QStringLiteral("Host"), m_scriptHostInterface, true);
}

// Loads the chosen script into the engine to learn its procedures and offers those that can
// process text. Without a file name, or when the file is gone, the function box is emptied and
// disabled before the engine is touched.
void frmSessionProperties::cboScriptFile_Click()
{
    if (!m_window)
        return;
    QComboBox *functions = m_window->cboScriptFunction;
    const QString file = m_window->cboScriptFile->currentText();
    const QString path = objPreferences.ScriptsDirectory + QLatin1Char('/') + file;
    const auto off = [functions] {
        functions->setEditText(QString());
        functions->setEnabled(false);
    };
    if (file.isEmpty() || !objFileIO.FileExists(path)) {
        off();
        return;
    }
    try {
        functions->clear();
        functions->setEnabled(true);
        prepareScriptHost();
        m_scriptHost->addCode(objFileIO.FileLoadScriptText(path, QString(), true));
        for (const script::ProcedureInfo &procedure : m_scriptHost->procedures()) {
            const QString name = procedure.name.toLower();
            // A procedure of this name, in any letter case, settles the choice: its name is shown,
            // the box is locked and the remaining procedures are not looked at.
            if (name == QLatin1String("host_receive")) {
                functions->addItem(procedure.name);
                functions->setEditText(procedure.name);
                functions->setEnabled(false);
                return;
            }
            // Only procedures with one argument fit, since the test passes one text. Of Clean(s),
            // Join(a, b) and Host_Connect(s), just Clean is offered.
            if (procedure.argumentCount == 1 && !name.startsWith(QLatin1String("host_")))
                functions->addItem(procedure.name);
        }
        functions->setCurrentIndex(-1);
    } catch (const automation::AutomationError &e) {
        // The function box is switched off before the message opens, so the panel is already
        // consistent while the user reads it.
        off();
        box(e.description(), ui::vbCritical, QStringLiteral("Error Encountered"));
    } catch (const std::exception &e) {
        off();
        box(QString::fromLocal8Bit(e.what()), ui::vbCritical, QStringLiteral("Error Encountered"));
    }
}

void frmSessionProperties::cmdScriptTest_Click()
{
    if (!m_window)
        return;
    const QString path = objPreferences.ScriptsDirectory + QLatin1Char('/') + m_window->cboScriptFile->currentText();
    if (m_window->cboScriptFile->currentText().isEmpty() || !objFileIO.FileExists(path)) {
        box(QStringLiteral("The script file could not be found:") + kLineEnds + path, ui::vbExclamation, kTestTitle);
        return;
    }
    const auto failed = [](const QString &description) {
        box(description, ui::vbCritical, QStringLiteral("Error Encountered"));
    };
    try {
        // The file is loaded anew for every test, so changes saved since it was chosen take effect
        // and nothing from the last run is carried over.
        prepareScriptHost();
        if (!m_scriptHost->addCode(objFileIO.FileLoadScriptText(path, QString(), true))) {
            failed(failureText(*m_scriptHost));
            return;
        }
        QString sample;
        {
            // Limited to the prompt by the inner block, so the wait has ended before the script
            // runs. Cancelling the prompt ends the test without a message.
            script::UserWait wait;
            if (!ui::prompts().inputBox({QStringLiteral("Please enter some default sample data:"), kTestTitle,
                                         QStringLiteral("Sample Data: ") + nowText()},
                                        &sample))
                return;
        }
        if (sample.isEmpty())
            return;
        const QString wanted = m_window->cboScriptFunction->currentText();
        for (const script::ProcedureInfo &procedure : m_scriptHost->procedures()) {
            // The name is compared without regard to case, but run gets the engine's own spelling.
            // If two procedures differ only in case, the first one listed is run.
            if (procedure.name.toLower() != wanted.toLower())
                continue;
            bool ok = false;
            const automation::Variant result =
                m_scriptHost->run(procedure.name, {automation::Variant(sample)}, &ok);
            // A failed run is reported through ok as well as by exception, so both ways lead to
            // the same error message.
            if (!ok) {
                failed(failureText(*m_scriptHost));
                return;
            }
            // A procedure without a return value ends the test silently; its only visible effects
            // are the host notifications it caused.
            if (procedure.hasReturnValue)
                box(QStringLiteral("The script returned the following data:") + kLineEnds + automation::CStr(result),
                    ui::vbInformation, kTestTitle);
            return;
        }
        // Reached only when no procedure matched, which includes an empty function box.
        box(QStringLiteral("The script function could not be found in the script file:") + kLineEnds + wanted,
            ui::vbExclamation, kTestTitle);
    } catch (const automation::AutomationError &e) {
        failed(e.description());
    } catch (const std::exception &e) {
        failed(QString::fromLocal8Bit(e.what()));
    }
}
