/*
 * Puts a line view's operations within reach of scripts. The member table binds each script name
 * to a method, and each such method makes one call on the control through view(), which first
 * checks that the control still exists. The object keeps no copy of text, caret or selection, so a
 * script reads the control's current state.
 */
#include "session/datapath/LineViewObject.h"

#include "platform/automation/AutomationError.h"
#include "platform/lineview/LineViewControl.h"

using namespace automation;

LineViewObject::LineViewObject(LineViewControl *view)
    : m_view(view)
{
}

// The guarded pointer turns null when the control is destroyed. The dereference relies on
// raiseError not returning.
LineViewControl &LineViewObject::view() const
{
    if (!m_view)
        raiseError(Errors::ObjectVariableNotSet);
    return *m_view;
}

const MemberTable<LineViewObject> &LineViewObject::memberTable()
{
    using O = LineViewObject;
    // Built on the first call and shared by all objects of the class. Entries with a getter alone,
    // such as TextLength, offer scripts no way to set them.
    static const MemberTable<O> table = MemberTable<O>("LineView")
        .method("AddText", &O::AddText)
        .property("Text", &O::Text, &O::setText)
        .property("TextLength", &O::TextLength)
        .property("LineCount", &O::LineCount)
        .method("GetLine", &O::GetLine)
        .method("GetLineLength", &O::GetLineLength)
        .method("InsertLine", &O::InsertLine)
        .method("DeleteLine", &O::DeleteLine)
        .method("SetCaretPos", &O::SetCaretPos)
        .property("SelText", &O::SelText)
        .property("SelectionSize", &O::SelectionSize)
        .method("SelectAll", &O::SelectAll)
        .method("Copy", &O::Copy)
        .property("TopIndex", &O::TopIndex)
        .property("VisibleLineCount", &O::VisibleLineCount)
        .property("HighlightedLine", &O::HighlightedLine, &O::setHighlightedLine)
        .property("SearchText", &O::SearchText, &O::setSearchText)
        .method("FindNext", &O::FindNext)
        .method("FindPrevious", &O::FindPrevious);
    return table;
}

// Latin-1 has no byte for a character above U+00FF, so such a character does not reach the view as
// itself.
void LineViewObject::AddText(const QString &text) { view().appendText(text.toLatin1()); }
QString LineViewObject::Text() const { return QString::fromLatin1(view().text()); }
void LineViewObject::setText(const QString &text) { view().setText(text.toLatin1()); }
// A double holds whole numbers exactly up to 2^53, far past the 2147483647 at which a qint32 ends.
double LineViewObject::TextLength() const { return double(view().textLength()); }
qint32 LineViewObject::LineCount() const { return view().lineCount(); }
// Line numbers go on as given; this class makes no range check of its own.
QString LineViewObject::GetLine(qint32 line) const { return QString::fromLatin1(view().lineText(line)); }
qint32 LineViewObject::GetLineLength(qint32 line) const { return view().lineLength(line); }
bool LineViewObject::InsertLine(qint32 before, const QString &text) { return view().insertLine(before, text.toLatin1()); }
bool LineViewObject::DeleteLine(qint32 line) { return view().deleteLine(line); }
void LineViewObject::SetCaretPos(qint32 line, qint32 column) { view().setCaret(line, column); }
QString LineViewObject::SelText() const { return QString::fromLatin1(view().selectedText()); }
// A double for the same reason as TextLength.
double LineViewObject::SelectionSize() const { return double(view().selectionSize()); }
void LineViewObject::SelectAll() { view().selectAll(); }
void LineViewObject::Copy() { view().copy(); }
qint32 LineViewObject::TopIndex() const { return view().firstVisibleLine(); }
qint32 LineViewObject::VisibleLineCount() const { return view().visibleLineCount(); }
qint32 LineViewObject::HighlightedLine() const { return view().highlightedLine(); }
void LineViewObject::setHighlightedLine(qint32 line) { view().setHighlightedLine(line); }
QString LineViewObject::SearchText() const { return QString::fromLatin1(view().searchText()); }
void LineViewObject::setSearchText(const QString &text) { view().setSearchText(text.toLatin1()); }
bool LineViewObject::FindNext() { return view().findNext(); }
bool LineViewObject::FindPrevious() { return view().findPrevious(); }
