#pragma once

#include "documents/NonSessionDocument.h"

class LineViewControl;

// The script debug window "Zelmor DEBUG": a document window of the main window's MDI area
// that shows what scripts post to it, in a read-only line view. One instance serves every
// script host; it is made and shown on first use and is never entered in the document
// registry (DocumentID and tType stay 0). Closing it discards it with its text; the next
// use makes it again, empty.
class frmDebug : public NonSessionDocument
{
    Q_OBJECT
public:
    // The one window, made and shown when there is none (in the MDI area the document
    // services name, on its own without one).
    static frmDebug &instance();
    // The window while it is loaded, nullptr otherwise.
    static frmDebug *loaded();

    // Appends the text and a line end, then shows the end of the view.
    void Post(const QString &DATA);
    void Clear();
    // The view's own find dialog.
    void RT_FIND() override;
    // Closing discards the window: the next use makes a new one.
    void Form_Unload() override;

    LineViewControl *RT() const { return m_rt; }

    // Room for eighty columns by twenty-four lines of the view beside the space it leaves free.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit frmDebug(QWidget *parent = nullptr);

    LineViewControl *m_rt;
};
