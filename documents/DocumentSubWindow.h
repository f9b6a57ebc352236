#pragma once

#include <QMdiSubWindow>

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

// Runs the documents' activation when area activates their sub-windows (and the
// deactivation of the one that was active before).
void connectDocumentArea(QMdiArea &area);
