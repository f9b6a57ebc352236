/*
 * Frames the selected lines in a signed approval block and copies that block to the log when the
 * session logs. The selection is checked first and the signature asked for next. Window and view
 * are then checked again, because either may have changed while the box was open. Only after that
 * are the frame lines inserted, and a last pass marks and logs the finished block line by line.
 */
#include "session/display/SessionApproval.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/ui/Prompts.h"
#include "session/display/SessionEdit.h"
#include "session/core/SessionSteps.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

QString SessionApproval::approvalTime(const QDateTime &when)
{
    const QLocale locale;
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return text;
    // The long time of the locale, its time-zone part left out.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Takes out a word made only of the letter t, with the blanks around it: "HH:mm:ss t" becomes
    // "HH:mm:ss".
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    return text + QLatin1Char(' ') + locale.toString(when.time(), format.trimmed());
}

void SessionApproval::ApproveSelectedLines()
{
    LineViewControl &rt = *m_core.widgets().RT;
    const LineViewRange range = rt.selection();
    // The selection may have been made upwards, so its two ends are put in order first.
    const int s = qMin(range.startLine, range.endLine);
    const int e = qMax(range.startLine, range.endLine);
    for (int line = s; line <= e; ++line) {
        // One marked line is enough to refuse the whole selection, before a signature is asked
        // for.
        if (rt.lineMarks(line) & ApprovalMark) {
            sessionStep(m_core, [] { ui::prompts().beep(); });
            return;
        }
    }

    // If the window is destroyed while the box is open, this pointer turns null; it must be tested
    // before m_core or rt is touched again.
    QPointer<QMainWindow> alive(&m_core.window());
    const quint64 clears = m_core.state().nViewClears;
    QString signature;
    const bool answered = ui::prompts().inputBox(
        {QStringLiteral("Please enter approval signature:"), QStringLiteral("Approve Selected Data"), QString()},
        &signature);
    if (!alive)
        return;
    if (!answered || signature.isEmpty()) {
        sessionStep(m_core, [] { ui::prompts().beep(); });
        ui::prompts().msgBox(QStringLiteral("A signature is required to approve this data.  Please try again."),
                             ui::vbCritical, QStringLiteral("Data Approval Failed"));
        return;
    }
    // The line numbers were taken before the box: a view cleared meanwhile, or one that no
    // longer holds the lines, takes no block.
    if (m_core.state().nViewClears != clears || rt.lineCount() < e + 1)
        return;

    const QByteArray dashes(80, '-');
    const QByteArray approved = "<APPROVED>   DATA APPROVED BY [" + SessionEdit::clipboardBytes(signature) + "] @ "
                                + SessionEdit::clipboardBytes(approvalTime(m_core.clock().now()));
    sessionStep(m_core, [&] { rt.insertLine(s, dashes); });
    sessionStep(m_core, [&] { rt.insertLine(s + 1, approved); });
    sessionStep(m_core, [&] { rt.insertLine(s + 2, QByteArray()); });
    sessionStep(m_core, [&] { rt.insertLine(e + 4, QByteArray()); });
    sessionStep(m_core, [&] { rt.insertLine(e + 5, "</APPROVED>"); });
    sessionStep(m_core, [&] { rt.insertLine(e + 6, dashes); });

    const bool logging = m_core.session() && m_core.session()->bLogEnabled;
    if (logging)
        sessionStep(m_core, [&] { m_log.AppendBlankLinesToLog(1); });
    // The frame lines get the mark too, so a later selection that touches just the frame is
    // refused as well.
    for (int line = s; line <= e + 6; ++line) {
        sessionStep(m_core, [&] { rt.setLineMarks(line, rt.lineMarks(line) | ApprovalMark); });
        if (logging)
            sessionStep(m_core, [&] { m_log.AppendToLog(rt.lineText(line), true); });
    }
}
