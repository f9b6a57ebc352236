#pragma once

#include <QString>
#include <QtGlobal>

class ISessionDocument;
class QMdiSubWindow;
class QWidget;

// The protocol every document window of the main window's MDI area carries. Others never
// hold a typed document window: they take it from DocumentWindows(id) and call these
// members. Members that only session windows have sit on ISessionDocument (asSession());
// asking one of them of another window raises automation error 438.
//
// The document is a widget shown in a sub-window that DocumentRegistry.Add makes (see
// DocumentSubWindow). Its constructor is its load: it runs before Add sets tType, Tag and
// DocumentID, and must not rely on them. Form_Activate runs each time the sub-window
// becomes the active one; Form_Unload runs once when the sub-window closes (also when the
// document closes its own widget), after the widget accepted its close event and before
// Qt activates the next sub-window.
class IDocumentWindow
{
public:
    virtual ~IDocumentWindow();

    // Common fields, written and read by name.
    qint32 DocumentID = 0;  // index in DocumentWindows; 0 for a window never registered
    qint32 tType = 0;       // DocumentType: 4 session file, 5 untitled session, 6 ASCII chart
    QString sessionFile;    // the session (or chart) file shown; compared exactly after cleaning
    QString SessionName;

    // The seven operations of every document window.
    virtual qint32 DC_SET_CONVERSION(qint32 cmMethod) = 0;
    virtual void DC_SET_GROUP_BYTES(qint16 groupbytes) = 0;
    virtual qint32 CONNECTION_STATE(qint32 cnState) = 0;
    virtual bool RT_HIGHLIGHT(qint32 nState) = 0;
    virtual bool RT_LINENUMBER(qint32 nState) = 0;
    virtual void CloseMe() = 0;
    virtual void RT_FIND() = 0;

    // The session members, or nullptr for a window that is not a session window.
    virtual ISessionDocument *asSession() { return nullptr; }

    // The window's activation, deactivation and unload (see above). Failing steps are
    // skipped inside; none of them throws.
    virtual void Form_Activate() = 0;
    virtual void Form_Deactivate() {}
    virtual void Form_Unload() = 0;
    // A close has begun and is not over yet (a session window whose modem is still
    // letting the line go); close-all waits for it, bounded.
    virtual bool closeInProgress() const { return false; }

    // The document's own widget (the one inside the sub-window).
    virtual QWidget *documentWidget() = 0;
    const QWidget *documentWidget() const { return const_cast<IDocumentWindow *>(this)->documentWidget(); }
    // The MDI sub-window around it, nullptr while it has none.
    QMdiSubWindow *subWindow() const;

    // The window framework's members, on the sub-window (on the widget while it has none).
    QString Caption() const;
    void setCaption(const QString &caption);
    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    // 0 normal, 1 minimized, 2 maximized.
    qint32 WindowState() const;
    void setWindowState(qint32 state);
    // Makes the sub-window the active one and gives the document the keyboard focus.
    void SetFocus();
    // 0 brings the window to the front, 1 sends it to the back.
    void ZOrder(qint32 position = 0);
    void Show();

private:
    QString m_tag;
};
