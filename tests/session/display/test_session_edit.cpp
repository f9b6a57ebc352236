#include "DisplayFixture.h"

#include "documents/modFindText.h"
#include "platform/lineview/LineViewPrompts.h"
#include "platform/terminal/TerminalViewControl.h"
#include "session/display/SessionEdit.h"
#include "session/display/frmFind.h"
#include "session/display/SessionApproval.h"
#include "session/datapath/SessionLog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

// The line view's find dialog and printer without windows: answers given beforehand.
class ViewPrompts : public LineViewPrompts
{
public:
    bool askFindText(QWidget *, QByteArray &text, bool &) override
    {
        text = answer;
        return true;
    }
    void showNotFound(QWidget *, const QByteArray &) override {}
    bool setUpPrinter(QWidget *, QPrinter &printer, bool) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    QByteArray answer;
    QString pdf;
};

class EditTest : public DisplayFixture
{
protected:
    void TearDown() override
    {
        frmFind::setShowHook(nullptr);
        DisplayFixture::TearDown();
    }

    TerminalViewControl &terminal() { return *w->widgets().TelnetDLX; }

    // The terminal view shown, with rows x columns and the bytes fed to it.
    void showTerminal(const QByteArray &bytes, int rows = 5, int columns = 20)
    {
        session->TerminalActive = true;
        terminal().setScreenSize(rows, columns);
        terminal().feed(bytes);
    }

    // Find through the dialog, answered with text (empty: Close).
    void findThroughDialog(const QString &text, QString *seen = nullptr)
    {
        frmFind::setShowHook([&](frmFind &d) {
            if (seen)
                *seen = d.txtFind->text();
            if (text.isEmpty()) {
                d.cmdClose->click();
            } else {
                d.txtFind->setText(text);
                d.cmdFind->click();
            }
        });
        w->Find();
    }

    // Where the last match was selected: (column, row).
    QPair<int, int> match() const
    {
        const auto &st = w->state();
        return {st.nTermFindEndColumn - int(st.sFindText.size()), st.nTermFindEndRow};
    }

    int beeps() const
    {
        return int(std::count_if(prompts.shown().begin(), prompts.shown().end(),
                                 [](const ui::ScriptedPrompts::Shown &s) { return s.kind == "beep"; }));
    }
};

TEST_F(EditTest, TerminalFindBothWays)
{
    showTerminal("x\r\nabab\r\nError ERROR error\r\nlast col z");
    findThroughDialog("ab");
    EXPECT_EQ(GetFindText(), "ab");
    EXPECT_EQ(w->state().nTermFindRow, -terminal().backLogLines());
    w->FindNext();
    EXPECT_EQ(match(), qMakePair(0, 1));
    EXPECT_EQ(terminal().selectedText(), "ab\r\n");
    w->FindNext();
    EXPECT_EQ(match(), qMakePair(2, 1));
    // Backward, coming from the row below.
    w->stateForWrite().nTermFindRow = 2;
    w->stateForWrite().nTermFindColumn = terminal().columns() - 1;
    w->FindPrevious();
    EXPECT_EQ(match(), qMakePair(2, 1));
    w->FindPrevious();
    EXPECT_EQ(match(), qMakePair(0, 1));

    // Case off: every spelling.
    SetFindText("ERROR");
    w->stateForWrite().nTermFindRow = 2;
    w->stateForWrite().nTermFindColumn = 0;
    for (int column : {0, 6, 12}) {
        w->FindNext();
        EXPECT_EQ(match(), qMakePair(column, 2));
    }
    // A match in the last column, both ways.
    terminal().setScreenSize(5, 11);
    SetFindText("z");
    w->stateForWrite().nTermFindRow = 3;
    w->stateForWrite().nTermFindColumn = 0;
    w->FindNext();
    EXPECT_EQ(match(), qMakePair(9, 3));
    w->stateForWrite().nTermFindRow = 4;
    w->stateForWrite().nTermFindColumn = 10;
    w->FindPrevious();
    EXPECT_EQ(match(), qMakePair(9, 3));

    // Nothing found: a beep only when asked for.
    SetFindText("absent");
    const int before = beeps();
    w->FindNext();
    EXPECT_EQ(beeps(), before);
    w->FindNext(true);
    EXPECT_EQ(beeps(), before + 1);
}

TEST_F(EditTest, TerminalFindWrapsAtBothEnds)
{
    // Three screen rows: the first lines go to the back-log.
    showTerminal("ab first\r\nmiddle\r\nthird\r\nfourth\r\nab ab", 3, 20);
    const int top = -terminal().backLogLines();
    ASSERT_LT(top, 0);
    ASSERT_TRUE(terminal().rowText(top).startsWith("ab first"));
    findThroughDialog("ab");
    w->FindNext();
    EXPECT_EQ(match(), qMakePair(0, top));
    w->FindNext();
    EXPECT_EQ(match(), qMakePair(0, 2));
    // After a match on the last row the next search wraps, though that row holds another.
    w->FindNext();
    EXPECT_EQ(match(), qMakePair(0, top));
    // After a match on the first back-log row FindPrevious wraps to the last row.
    w->FindPrevious();
    EXPECT_EQ(match(), qMakePair(3, 2));
}

TEST_F(EditTest, FindDialogAndItsSeed)
{
    showTerminal("x\r\nabab");
    SetFindText("main");
    w->stateForWrite().nTermFindRow = 1;
    w->stateForWrite().nTermFindColumn = 3;
    // Close leaves the position and the main find text; the seed stays in the state.
    QString seen;
    frmFind::setShowHook([&](frmFind &d) {
        seen = d.txtFind->text();
        EXPECT_EQ(d.windowTitle(), "Find");
        EXPECT_TRUE(d.cmdFind->isEnabled());
        d.txtFind->clear();
        EXPECT_FALSE(d.cmdFind->isEnabled());
        d.txtFind->setText("q");
        EXPECT_TRUE(d.cmdFind->isEnabled());
        d.cmdClose->click();
    });
    w->Find();
    EXPECT_EQ(seen, "main");
    EXPECT_EQ(GetFindText(), "main");
    EXPECT_EQ(w->state().nTermFindRow, 1);
    EXPECT_EQ(w->state().nTermFindColumn, 3);
    EXPECT_EQ(w->state().sFindText, "main");

    // A selection seeds the dialog without its row end, one character too.
    for (const auto &[end, seed] : {std::pair{3, QString("aba")}, std::pair{1, QString("a")}}) {
        terminal().select(0, 1, end, 1);
        findThroughDialog(QString(), &seen);
        EXPECT_EQ(seen, seed);
        EXPECT_EQ(w->RT()->searchText(), seed.toLatin1());
    }
    // Match case from the dialog.
    frmFind::setShowHook([](frmFind &d) {
        d.txtFind->setText("AB");
        d.chkMatchCase->setChecked(true);
        d.cmdFind->click();
    });
    w->Find();
    EXPECT_TRUE(w->state().bFindMatchCase);
    w->FindNext(true);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(EditTest, LineViewFind)
{
    ViewPrompts viewPrompts;
    w->RT()->setPrompts(&viewPrompts);
    w->RT()->appendText("one\ntwo\none");
    viewPrompts.answer = "two";
    w->RT_FIND();
    EXPECT_EQ(GetFindText(), "two");
    EXPECT_EQ(w->state().sFindText, "two");
    SetFindText("one");
    w->FindNext();
    EXPECT_EQ(w->RT()->searchText(), "one");
    EXPECT_EQ(w->RT()->selectedText(), "one");
    // Find in the line view is the view's own dialog.
    viewPrompts.answer = "o";
    w->Find();
    EXPECT_EQ(GetFindText(), "o");
    w->RT()->setPrompts(nullptr);
}

TEST(EditCopy, TerminalRowsLoseTheirPadding)
{
    const struct {
        QString selected, copied;
    } cases[] = {
        {"ab   \r\ncd  \r\n", "ab\r\ncd"},
        {"ab   \r", "ab"},
        {"ab   ", "ab"},
        {"ab  \r\n\r   cd \r\n", "ab\r\n\rcd"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionEdit::cleanTerminalCopy(c.selected), c.copied) << c.selected.toStdString();
    EXPECT_EQ(SessionEdit::clipboardBytes(QString::fromUtf8("a\xc3\xbf\xe2\x82\xac")), "a\xff\xe2\x82\xac");
}

TEST_F(EditTest, CopyAndPaste)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Two padded terminal rows.
    showTerminal("ab\r\ncd\r\n", 4, 10);
    terminal().select(0, 0, 10, 1);
    w->Copy();
    EXPECT_EQ(clipboard->text(), "ab\r\ncd");

    // The line view's bytes 0..255 go on the clipboard unchanged.
    session->TerminalActive = false;
    w->RT()->setText(allBytes());
    w->SelectAll();
    w->Copy();
    EXPECT_EQ(SessionEdit::clipboardBytes(clipboard->text()), allBytes());

    // With the focus in the command box only its selection, and paste goes into it.
    main->activateWindow();
    QApplication::setActiveWindow(main.get());
    QLineEdit *edit = w->cbCMD()->lineEdit();
    edit->setFocus();
    if (!edit->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    edit->setText("hello world");
    edit->setSelection(6, 5);
    w->Copy();
    EXPECT_EQ(clipboard->text(), "world");
    clipboard->setText(QString::fromLatin1("\x01\xe9\xff"));
    edit->setSelection(0, 5);
    w->Paste();
    EXPECT_EQ(edit->text(), QString::fromLatin1("\x01\xe9\xff world"));
    w->SelectAll();
    EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST_F(EditTest, SelectedTextAndCommandInput)
{
    w->RT()->setText("line one\nline two");
    w->RT()->select({1, 0, 1, 4});
    EXPECT_EQ(w->GetSelectedText(), "line");
    // The terminal view shown but without a selection: the line view's.
    showTerminal("term");
    EXPECT_EQ(w->GetSelectedText(true), "line");
    terminal().select(0, 0, 4, 0);
    EXPECT_EQ(w->GetSelectedText(), "term\r\n");
    w->SendSelectedText(false);
    EXPECT_EQ(w->cbCMD()->currentText(), "term\r\n");
    EXPECT_EQ(w->GetCommandInput(), "term");
    w->cbCMD()->setEditText("  cmd \r\n");
    EXPECT_EQ(w->GetCommandInput(), "cmd");
    EXPECT_EQ(w->GetCommandInput(true), "  cmd \r\n");
    // Select all in the terminal view: the whole screen, without the back-log.
    terminal().clearSelection();
    w->SelectAll();
    EXPECT_TRUE(terminal().hasSelection());
    EXPECT_EQ(terminal().selectedText(), terminal().screenText());
}

TEST_F(EditTest, SavingAndPrintingTheView)
{
    QTemporaryDir dir;
    // The line view: every byte as it is.
    w->RT()->setText(allBytes());
    w->SaveSessionData(dir.path() + "/line.txt");
    EXPECT_EQ(readFile(dir.path() + "/line.txt"), allBytes());

    // The terminal view with a back-log of blank rows: the screen text alone.
    showTerminal("\r\n\r\n\r\n\r\nscreen", 3, 10);
    ASSERT_GT(terminal().backLogLines(), 0);
    w->SaveSessionData(dir.path() + "/term.txt");
    EXPECT_EQ(readFile(dir.path() + "/term.txt"), terminal().screenText().toLatin1());
    // A back-log row with text comes first, the blank rows before it skipped.
    terminal().feed("\r\nmore\r\nrows\r\nhere");
    w->SaveSessionData(dir.path() + "/term.txt");
    const QByteArray saved = readFile(dir.path() + "/term.txt");
    EXPECT_TRUE(saved.startsWith("screen    \r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.endsWith(terminal().screenText().toLatin1()));
    // A file that cannot be written is left as it was.
    w->SaveSessionData(dir.path() + "/missing/term.txt");
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing/term.txt"));

    // Printing three pages of the line view to a PDF file.
    session->TerminalActive = false;
    ViewPrompts viewPrompts;
    viewPrompts.pdf = dir.path() + "/print.pdf";
    w->RT()->setPrompts(&viewPrompts);
    QByteArray text;
    const int perPage = 60;
    for (int i = 0; i < perPage * 3; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    w->RT()->setText(text);
    w->ExecPrintSetup();
    const QByteArray pdf = readFile(viewPrompts.pdf);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_GE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);
    w->RT()->setPrompts(nullptr);
}

class ApprovalTest : public EditTest
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        w->clock().setSource([this] { return when; });
        QByteArray text;
        for (int i = 0; i < 30; ++i)
            text += "L" + QByteArray::number(i) + (i < 29 ? "\n" : "");
        w->RT()->setText(text);
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        EditTest::TearDown();
    }
    QByteArray line(int i) const { return w->RT()->lineText(i); }

    QDateTime when{QDate(2025, 12, 13), QTime(21, 15, 3)};
};

TEST_F(ApprovalTest, Blocks)
{
    const QByteArray dashes(80, '-');
    const struct {
        int first, last;
        QString signature;
    } cases[] = {{10, 10, "ok-42"}, {20, 24, "  spaced"}};
    w->RT()->setLineMarks(20, 1);
    // Approved from the bottom up, so that each case's line numbers hold.
    for (int k = 1; k >= 0; --k) {
        const auto &c = cases[k];
        w->RT()->select({c.first, 0, c.last, 1});
        prompts.answerInput(c.signature);
        w->ApproveSelectedLines();
        const int e = c.last;
        EXPECT_EQ(line(c.first), dashes);
        EXPECT_EQ(line(c.first + 1), "<APPROVED>   DATA APPROVED BY [" + c.signature.toLatin1() + "] @ "
                                         + SessionApproval::approvalTime(when).toLatin1());
        EXPECT_EQ(line(c.first + 2), "");
        EXPECT_EQ(line(c.first + 3), "L" + QByteArray::number(c.first));
        EXPECT_EQ(line(e + 3), "L" + QByteArray::number(e));
        EXPECT_EQ(line(e + 4), "");
        EXPECT_EQ(line(e + 5), "</APPROVED>");
        EXPECT_EQ(line(e + 6), dashes);
        for (int i = c.first; i <= e + 6; ++i)
            EXPECT_TRUE(w->RT()->lineMarks(i) & 2) << i;
        EXPECT_FALSE(w->RT()->lineMarks(e + 7) & 2);
    }
    // The other bits stay: L20, below the six lines the first block added, kept bit 1.
    EXPECT_EQ(w->RT()->lineText(20 + 3 + 6), "L20");
    EXPECT_EQ(w->RT()->lineMarks(20 + 3 + 6), 3);

    // A selection touching an approved line beeps and changes nothing.
    const QByteArray before = w->RT()->text();
    w->RT()->select({8, 0, 10, 0});
    w->ApproveSelectedLines();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(w->RT()->text(), before);
    // Cancel or an empty answer: a beep and the box, no change.
    w->RT()->select({2, 0, 2, 0});
    prompts.cancelInput();
    w->ApproveSelectedLines();
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(prompts.lastMessage().title, "Data Approval Failed");
    EXPECT_EQ(prompts.lastMessage().text, "A signature is required to approve this data.  Please try again.");
    EXPECT_EQ(prompts.lastMessage().style & 0x70, ui::vbCritical);
    EXPECT_EQ(w->RT()->text(), before);
}

TEST_F(ApprovalTest, LoggedAndTimes)
{
    QTemporaryDir dir;
    session->LOGHeader = false;
    session->LOGFooter = false;
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, dir.path() + "/approve.log"));
    w->RT()->select({3, 0, 4, 0});
    prompts.answerInput("me");
    w->ApproveSelectedLines();
    QByteArray expected = "\r\n";
    for (int i = 3; i <= 4 + 6; ++i)
        expected += w->RT()->lineText(i) + "\r\n";
    EXPECT_EQ(readFile(dir.path() + "/approve.log"), expected);

    const QString date = QLocale().toString(when.date(), QLocale::ShortFormat);
    EXPECT_EQ(SessionApproval::approvalTime(when), date + " 21:15:03");
    EXPECT_EQ(SessionApproval::approvalTime(QDateTime(when.date(), QTime(0, 0))), date);
}

TEST_F(ApprovalTest, AViewClearedWhileAskingTakesNoBlock)
{
    // Answers the box after the window cleared its views meanwhile.
    class ClearingPrompts : public ui::ScriptedPrompts
    {
    public:
        bool inputBox(const ui::InputBoxRequest &request, QString *answer) override
        {
            window->CLEAR_DATA();
            window->RT()->setText("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl");
            return ScriptedPrompts::inputBox(request, answer);
        }
        frmSession *window = nullptr;
    } clearing;
    clearing.window = w;
    clearing.answerInput("me");
    w->RT()->select({5, 0, 5, 0});
    w->ApproveSelectedLines();
    EXPECT_EQ(w->RT()->text(), "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl");
    EXPECT_FALSE(w->RT()->lineMarks(5) & 2);
}


// The window closes while the find dialog or the signature box waits: nothing more happens.
TEST_F(EditTest, WindowClosingWhileAskingEndsQuietly)
{
    const auto closeWindow = [&] {
        QPointer<frmSession> gone(w);
        w->CloseMe();
        return settle([&] { return gone.isNull(); });
    };
    showTerminal("abc\r\n");
    SetFindText("kept");
    bool closed = false;
    frmFind::setShowHook([&](frmFind &d) {
        d.txtFind->setText("abc");
        d.cmdFind->click();
        closed = closeWindow();
    });
    w->Find();
    ASSERT_TRUE(closed);
    EXPECT_EQ(GetFindText(), "kept") << "the dialog's text is not filed";

    class ClosingPrompts : public ui::ScriptedPrompts
    {
    public:
        bool inputBox(const ui::InputBoxRequest &request, QString *text) override
        {
            closed = close();
            return ScriptedPrompts::inputBox(request, text);
        }
        std::function<bool()> close;
        bool closed = false;
    } closing;
    w = openWindow();
    ASSERT_NE(w, nullptr);
    closing.close = closeWindow;
    closing.answerInput("me");
    w->RT()->setText("a\nb\nc");
    w->RT()->select({1, 0, 1, 0});
    w->ApproveSelectedLines();
    ASSERT_TRUE(closing.closed);
    EXPECT_TRUE(std::none_of(closing.shown().begin(), closing.shown().end(),
                             [](const ui::ScriptedPrompts::Shown &s) { return s.kind == "beep"; }));
}

} // namespace
