/*
 * Carries out the find, clipboard, selection, save and print commands of a session window on the
 * command box, the terminal view or the line view. The choice is made afresh in each call by
 * terminalShown and commandHasFocus. A terminal search is spread over several calls: Find stores
 * the text, the case rule and a start position in the window state, then FindNext and FindPrevious
 * walk the rows from there, hand a hit to selectMatch and store where to go on. Terminal rows run
 * from -backLogLines() for the oldest backlog row, through 0 for the top of the screen, to rows()
 * - 1.
 */
#include "session/display/SessionEdit.h"
#include "foundation/OwnerOnlyFiles.h"

#include "documents/modFindText.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/ui/Prompts.h"
#include "session/display/frmFind.h"
#include "session/core/SessionSteps.h"
#include "platform/files/SaveFile.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace {

// Strips U+0020 alone. QString::trimmed would also take tabs and the carriage return that
// cleanTerminalCopy still has to find at the end of a row.
QString trimTrailingSpaces(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString trimLeadingSpaces(QString s)
{
    qsizetype n = 0;
    while (n < s.size() && s.at(n) == QLatin1Char(' '))
        ++n;
    return s.mid(n);
}

// Removes at most one character, so when a text ends in several line ends the earlier ones stay.
void chopOnce(QString &s, QChar c)
{
    if (s.endsWith(c))
        s.chop(1);
}

QString clipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void putOnClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

} // namespace

SessionEdit::SessionEdit(SessionCore &core, SendPort &send)
    : m_core(core)
    , m_send(send)
{
}

// Without a session this answers false, which sends the commands down their line view branch.
bool SessionEdit::terminalShown() const
{
    return m_core.session() && m_core.session()->TerminalActive;
}

// An editable combo box holds a separate line edit that may own the focus, so both are asked. A
// box that is not editable has no line edit.
bool SessionEdit::commandHasFocus() const
{
    const QComboBox *box = m_core.widgets().cbCMD;
    return box->hasFocus() || (box->lineEdit() && box->lineEdit()->hasFocus());
}

// U+00E9 becomes the single byte E9, while U+20AC becomes the three bytes E2 82 AC. The result can
// therefore be longer than the text, and the reserved size is just a starting point.
QByteArray SessionEdit::clipboardBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() <= 0xFF)
            bytes += char(c.unicode());
        else
            bytes += QString(c).toUtf8();
    }
    return bytes;
}

// Splitting at LF leaves a row's CR at the end of its piece, where it hides the padding before it.
// So the CR is taken off, the spaces are trimmed and the CR is put back: "ab  \r\ncd  " becomes
// "ab\r\ncd".
QString SessionEdit::cleanTerminalCopy(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('\n'));
    QString result;
    if (pieces.size() == 1) {
        result = trimTrailingSpaces(pieces.first());
        if (result.endsWith(QLatin1Char('\r'))) {
            result.chop(1);
            result = trimTrailingSpaces(result);
        }
    } else {
        for (QString piece : pieces) {
            piece = trimTrailingSpaces(piece);
            if (piece.endsWith(QLatin1Char('\r'))) {
                piece.chop(1);
                piece = trimTrailingSpaces(piece) + QLatin1Char('\r');
            }
            // A CR at the start of a piece came directly after an LF. It stays, and the spaces
            // that follow it are dropped.
            if (piece.startsWith(QLatin1Char('\r')))
                piece = QLatin1Char('\r') + trimLeadingSpaces(piece.mid(1));
            result += piece + QLatin1Char('\n');
        }
    }
    // The loop adds an LF after the last piece too, and the selection may bring its own CR LF,
    // hence two rounds. For "ab  \r\n" the loop leaves "ab\r\n\n": the first chop takes the added
    // LF, the second finds no CR, and the last two take LF and CR, leaving "ab".
    chopOnce(result, QLatin1Char('\n'));
    chopOnce(result, QLatin1Char('\r'));
    chopOnce(result, QLatin1Char('\n'));
    chopOnce(result, QLatin1Char('\r'));
    return result;
}

void SessionEdit::RT_FIND()
{
    LineViewControl &rt = *m_core.widgets().RT;
    QPointer<QMainWindow> alive(&m_core.window());
    sessionStep(m_core, [&] { rt.setFocus(); });
    rt.showFindDialog();
    // The window can be destroyed while the dialog is open, so neither the view nor the window
    // state is touched before this test.
    if (!alive)
        return;
    // The text the control now holds goes to the shared find text, which FindNext and FindPrevious
    // read, and to this window's state.
    const QString text = QString::fromLatin1(rt.searchText());
    sessionStep(m_core, [&] { SetFindText(text); });
    m_core.stateForWrite().sFindText = text;
}

void SessionEdit::Find()
{
    if (!terminalShown()) {
        RT_FIND();
        return;
    }
    SessionWindowState &st = m_core.stateForWrite();
    SessionWidgets &ws = m_core.widgets();
    sessionStep(m_core, [&] {
        // The selection seeds the search without the row end the view adds to every row.
        QString seed = ws.TelnetDLX->selectedText();
        if (seed.endsWith(QLatin1String("\r\n")))
            seed.chop(2);
        if (seed.isEmpty())
            seed = GetFindText();
        ws.RT->setSearchText(seed.toLatin1());
        // Read back from the control, so the dialog opens with the text as the line view holds it.
        st.sFindText = QString::fromLatin1(ws.RT->searchText());
    });
    // The window may close while the dialog waits; the dialog then goes with it.
    QPointer<QMainWindow> alive(&m_core.window());
    QPointer<frmFind> dialog = new frmFind(&m_core.window());
    dialog->FindText = st.sFindText;
    dialog->FindMatchCase = st.bFindMatchCase;
    dialog->showModal();
    if (!alive || !dialog)
        return;
    const QString text = dialog->FindText;
    const bool matchCase = dialog->FindMatchCase;
    // As a child of the window the dialog would otherwise live until the window goes; its values
    // are copied out first.
    delete dialog;
    // An empty text leaves the case rule, the search position and the shared find text as they
    // were.
    if (text.isEmpty())
        return;
    st.sFindText = text;
    st.bFindMatchCase = matchCase;
    // The search position is now the start of the oldest backlog row: with 200 backlog lines, row
    // -200 and column 0.
    st.nTermFindColumn = 0;
    st.nTermFindRow = -ws.TelnetDLX->backLogLines();
    sessionStep(m_core, [&] { SetFindText(st.sFindText); });
    ws.RT->setSearchText(st.sFindText.toLatin1());
}

void SessionEdit::selectMatch(int column, int row)
{
    SessionWindowState &st = m_core.stateForWrite();
    TerminalViewControl &view = *m_core.widgets().TelnetDLX;
    st.nTermFindColumn = column;
    // The end column lies one past the match: a text of 4 characters at column 5 gives 9. The
    // start column is not restored after the selection, because FindNext and FindPrevious set it
    // themselves once this returns.
    st.nTermFindEndColumn = column + int(st.sFindText.size());
    st.nTermFindEndRow = row;
    st.nTermFindRow = row;
    sessionStep(m_core, [&] { view.select(column, row, st.nTermFindEndColumn, row); });
    sessionStep(m_core, [&] { view.setHorizontalScrollPosition(0); });
    sessionStep(m_core, [&] { view.showRow(row); });
    // The selection moved the search position to the match; the search goes on from here.
    st.nTermFindRow = row;
    st.nTermFindEndColumn = column + int(st.sFindText.size());
    st.nTermFindEndRow = row;
}

void SessionEdit::lineViewSearch(bool forward)
{
    LineViewControl &rt = *m_core.widgets().RT;
    sessionStep(m_core, [&] { rt.setFocus(); });
    // Handed over at each call, since the shared find text may have changed after the last search.
    rt.setSearchText(GetFindText().toLatin1());
    if (forward)
        rt.findNext();
    else
        rt.findPrevious();
}

void SessionEdit::FindNext(bool initial)
{
    SessionWidgets &ws = m_core.widgets();
    if (!terminalShown()) {
        lineViewSearch(true);
        return;
    }
    SessionWindowState &st = m_core.stateForWrite();
    const TerminalViewControl &view = *ws.TelnetDLX;
    st.sFindText = GetFindText();
    const QString needle = st.bFindMatchCase ? st.sFindText : st.sFindText.toLower();
    const int last = view.rows() - 1;
    // A search that ran out leaves the row at last + 1, so the next call starts again at the
    // oldest row.
    if (st.nTermFindRow >= last) {
        st.nTermFindRow = -view.backLogLines();
        st.nTermFindColumn = 0;
    }
    for (; st.nTermFindRow <= last; ++st.nTermFindRow) {
        const QString row = st.bFindMatchCase ? view.rowText(st.nTermFindRow) : view.rowText(st.nTermFindRow).toLower();
        const qsizetype at = row.indexOf(needle, st.nTermFindColumn);
        if (at >= 0) {
            selectMatch(int(at), st.nTermFindRow);
            // Going on one character after the start of the match, not after its end, also finds
            // overlapping matches: "aa" in "aaa" is found at 0 and then at 1.
            st.nTermFindColumn = int(at) + 1;
            return;
        }
        // The stored column applies to the first row searched; the rows below are searched from
        // their start.
        st.nTermFindColumn = 0;
    }
    if (initial)
        sessionStep(m_core, [] { ui::prompts().beep(); });
}

void SessionEdit::FindPrevious(bool initial)
{
    SessionWidgets &ws = m_core.widgets();
    if (!terminalShown()) {
        lineViewSearch(false);
        return;
    }
    SessionWindowState &st = m_core.stateForWrite();
    const TerminalViewControl &view = *ws.TelnetDLX;
    st.sFindText = GetFindText();
    const QString needle = st.bFindMatchCase ? st.sFindText : st.sFindText.toLower();
    const int top = -view.backLogLines();
    if (top >= st.nTermFindRow) {
        st.nTermFindRow = view.rows() - 1;
        st.nTermFindColumn = view.columns() - 1;
    }
    for (; st.nTermFindRow >= top; --st.nTermFindRow) {
        const QString row = st.bFindMatchCase ? view.rowText(st.nTermFindRow) : view.rowText(st.nTermFindRow).toLower();
        // The last occurrence that ends at or before the search column.
        const qsizetype from = st.nTermFindColumn - needle.size() + 1;
        // lastIndexOf would count a negative start from the end of the row, so that is ruled out
        // first. With 80 columns and a text of 3, from is 79 - 3 + 1 = 77, the last start that
        // fits. After a match at 10 the column is 9 and from is 7, so the next hit ends before the
        // old one begins.
        const qsizetype at = st.nTermFindColumn >= 0 && from >= 0 ? row.lastIndexOf(needle, from) : -1;
        if (at >= 0) {
            selectMatch(int(at), st.nTermFindRow);
            st.nTermFindColumn = int(at) - 1;
            return;
        }
        st.nTermFindColumn = view.columns() - 1;
    }
    if (initial)
        sessionStep(m_core, [] { ui::prompts().beep(); });
}

// An empty selection leaves the clipboard as it is.
void SessionEdit::Copy()
{
    SessionWidgets &ws = m_core.widgets();
    if (commandHasFocus()) {
        const QString selected = ws.cbCMD->lineEdit() ? ws.cbCMD->lineEdit()->selectedText() : QString();
        if (!selected.isEmpty())
            putOnClipboard(selected);
    } else if (terminalShown()) {
        const QString selected = ws.TelnetDLX->selectedText();
        if (!selected.isEmpty())
            putOnClipboard(cleanTerminalCopy(selected));
    } else {
        const QByteArray selected = ws.RT->selectedText();
        if (!selected.isEmpty())
            putOnClipboard(QString::fromLatin1(selected));
    }
}

void SessionEdit::Paste(bool toSession)
{
    const QString text = clipboardText();
    SessionWidgets &ws = m_core.widgets();
    // With toSession the text goes to the session even when the command box has the focus.
    if (commandHasFocus() && !toSession) {
        if (QLineEdit *edit = ws.cbCMD->lineEdit())
            edit->insert(text);
    } else if (text.isEmpty()) {
        // Nothing to paste sends nothing: no bare line end, and the last transmission stays.
        return;
    } else if (terminalShown()) {
        m_send.SendRawData(QString::fromLatin1(clipboardBytes(text)));
    } else {
        m_send.SendData(QString::fromLatin1(clipboardBytes(text)));
    }
}

void SessionEdit::appendToCommand(const QString &text)
{
    if (text.isEmpty())
        return;
    QComboBox *box = m_core.widgets().cbCMD;
    box->setEditText(box->currentText() + text);
}

// A terminal selection wins; otherwise the line view's selection is used, even while the terminal
// is shown. With nothing selected in either, appendToCommand gets an empty text and changes
// nothing.
void SessionEdit::SendSelectedText(bool direct2sesison)
{
    SessionWidgets &ws = m_core.widgets();
    const QString terminal = terminalShown() ? ws.TelnetDLX->selectedText() : QString();
    if (!terminal.isEmpty()) {
        if (direct2sesison) {
            QString text = terminal;
            // Drops one closing CR LF; the line ends between rows are sent as selected.
            chopOnce(text, QLatin1Char('\n'));
            chopOnce(text, QLatin1Char('\r'));
            m_send.SendRawData(text);
        } else {
            appendToCommand(terminal);
        }
        return;
    }
    const QString selected = QString::fromLatin1(ws.RT->selectedText());
    if (direct2sesison && !selected.isEmpty())
        m_send.SendData(selected);
    else
        appendToCommand(selected);
}

QString SessionEdit::GetSelectedText(bool raw)
{
    Q_UNUSED(raw);
    SessionWidgets &ws = m_core.widgets();
    if (terminalShown()) {
        const QString selected = ws.TelnetDLX->selectedText();
        if (!selected.isEmpty())
            return selected;
    }
    return QString::fromLatin1(ws.RT->selectedText());
}

QString SessionEdit::GetCommandInput(bool raw)
{
    QString text = m_core.widgets().cbCMD->currentText();
    if (raw)
        return text;
    // The line end goes first, since it would shield the spaces before it: "  ls -l \r\n" becomes
    // "ls -l".
    chopOnce(text, QLatin1Char('\n'));
    chopOnce(text, QLatin1Char('\r'));
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    return trimTrailingSpaces(text);
}

void SessionEdit::SelectAll()
{
    SessionWidgets &ws = m_core.widgets();
    if (commandHasFocus()) {
        if (QLineEdit *edit = ws.cbCMD->lineEdit())
            edit->selectAll();
    } else if (terminalShown()) {
        // Starting at row 0 selects the screen and leaves out the backlog, whose rows are
        // negative.
        ws.TelnetDLX->select(0, 0, ws.TelnetDLX->columns(), ws.TelnetDLX->rows());
    } else {
        ws.RT->selectAll();
    }
}

void SessionEdit::SaveSessionData(const QString &filename)
{
    SessionWidgets &ws = m_core.widgets();
    if (!terminalShown()) {
        ws.RT->saveText(filename);
        return;
    }
    const TerminalViewControl &view = *ws.TelnetDLX;
    QByteArray bytes;
    bool started = false;
    for (int row = -view.backLogLines(); row <= -1; ++row) {
        const QString text = view.rowText(row);
        // Skips the blank rows at the start of the backlog. An empty row counts as blank too,
        // since 0 spaces equal length 0. Once a row with text is seen, later blank rows are kept.
        if (!started && text.count(QLatin1Char(' ')) == text.size())
            continue;
        started = true;
        bytes += clipboardBytes(text) + "\r\n";
    }
    bytes += clipboardBytes(view.screenText());
    // Written whole: a file that cannot be written keeps what it held.
    SaveFile file(filename);
    if (file.open(QIODevice::WriteOnly))
        OwnerOnlyFiles::protectNew(file);
    // Catches both an open that failed and a file that is no longer open after protectNew.
    if (!file.isOpen())
        return;
    // A short write is cancelled before commit, so a partial text does not replace the file.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

void SessionEdit::ExecPrintSetup()
{
    m_core.widgets().RT->print(LineViewControl::PrintAll, true);
}

void SessionEdit::ExecPageSetup()
{
    m_core.widgets().RT->pageSetup();
}

// Prints the selection if there is one, else the whole text. Like the other two print commands it
// uses the line view even while the terminal is shown.
void SessionEdit::ExecPrint()
{
    LineViewControl &rt = *m_core.widgets().RT;
    rt.print(rt.selectedText().isEmpty() ? LineViewControl::PrintAll : LineViewControl::PrintSelection, false);
}
