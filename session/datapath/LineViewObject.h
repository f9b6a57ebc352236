#pragma once

#include "platform/automation/DispatchClass.h"

#include <QPointer>

class LineViewControl;

// A line view as scripts reach it ("Host.EDIT"): its operations by role, lines and columns
// from 0, texts as Latin-1 text (one character per byte). The view stays owned by its
// window; once it is gone every member raises "Object variable not set".
class LineViewObject : public automation::DispatchClass<LineViewObject>
{
public:
    explicit LineViewObject(LineViewControl *view);
    static const automation::MemberTable<LineViewObject> &memberTable();

    void AddText(const QString &text);
    QString Text() const;
    void setText(const QString &text);
    double TextLength() const;
    qint32 LineCount() const;
    QString GetLine(qint32 line) const;
    qint32 GetLineLength(qint32 line) const;
    bool InsertLine(qint32 before, const QString &text);
    bool DeleteLine(qint32 line);
    void SetCaretPos(qint32 line, qint32 column);
    QString SelText() const;
    double SelectionSize() const;
    void SelectAll();
    void Copy();
    qint32 TopIndex() const;
    qint32 VisibleLineCount() const;
    qint32 HighlightedLine() const;
    void setHighlightedLine(qint32 line);
    QString SearchText() const;
    void setSearchText(const QString &text);
    bool FindNext();
    bool FindPrevious();

private:
    LineViewControl &view() const;

    QPointer<LineViewControl> m_view;
};
