#pragma once

#include <QMdiSubWindow>
#include <QPointer>

class IDocumentWindow;
class QMdiArea;

// The MDI sub-window a document lives in. Closing it closes the document's widget first
// (its own close handling may refuse); once the widget accepted, the document's
// Form_Unload runs, before Qt activates the next sub-window. Deletes itself and the
// document when closed. A document that closes its own widget gets its sub-window closed
// on the next turn instead.
class DocumentSubWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit DocumentSubWindow(IDocumentWindow *document, QWidget *parent = nullptr);
    IDocumentWindow *document() const;
    // The document's Form_Unload has run.
    bool isUnloaded() const { return m_widgetClosed; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_closing = false;
    bool m_widgetClosed = false;
};

// The document shown in a sub-window, nullptr for none.
IDocumentWindow *documentOf(QMdiSubWindow *sub);

// Sizes sub to its size hint (its document at the document's own size hint, with the frame
// and title bar), held within its area, and moves it as far as needed to lie inside the area.
// While the area is not shown yet, this is done when the sub-window shows with it.
void fitSubWindowToArea(QMdiSubWindow &sub);

// The documents of an MDI area and which of them is the active one. Runs the documents'
// activation when the area activates their sub-windows (and the deactivation of the one that
// was active before), and once more after a document's sub-window has gone: a window that
// closes behind the active one leaves the area's active sub-window as it was, so no
// activation follows, and one that closes while the program is not the active one leaves the
// area none. Once the close is over (its sub-window deleted), the current sub-window of the
// area (the top one where it has none) is activated again, so that the registry's current
// document, the status bar and the listeners of activeDocumentChanged follow it, whatever
// closed the window. With no window left, the registry has no current document and the
// status bar is empty.
class DocumentArea : public QObject
{
    Q_OBJECT
public:
    explicit DocumentArea(QMdiArea &area);

    // The area's document area; nullptr for an area never connected.
    static DocumentArea *of(QMdiArea *area);

    // A document sub-window of the area has accepted its close: once it is deleted, the
    // area's current window is activated again (unless the area activated it meanwhile).
    void subWindowClosing(QMdiSubWindow &sub);

signals:
    // The document of sub became the active one (nullptr: no window is left).
    void activeDocumentChanged(QMdiSubWindow *sub);

private:
    void activated(QMdiSubWindow *sub);
    void followCurrent();

    QMdiArea &m_area;
    QPointer<QMdiSubWindow> m_current;
    bool m_activatedSinceClose = false;
};

// Connects area's documents (see DocumentArea) and returns the object that does it.
DocumentArea &connectDocumentArea(QMdiArea &area);
