#pragma once

#include <Qsci/qsciscintillabase.h>

class LineViewControl;

// The Scintilla widget inside a line view: reports focus, keys and mouse buttons to its
// control before handling them, and keeps clipboard text Latin-1.
class LineViewEditor : public QsciScintillaBase
{
    Q_OBJECT

public:
    explicit LineViewEditor(LineViewControl *control);

    // A widget of ours drawn left of Scintilla's own margins, `width` pixels wide.
    void setLeftWidget(QWidget *widget, int width);

    // The character code of a key press (Ctrl+A is 1), -1 for keys that type nothing.
    static int characterCode(const QKeyEvent *event);

    // Clipboard data holding `text` as Latin-1 characters.
    QMimeData *mimeData(const QByteArray &text, bool rectangular) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab is a key of the view, reported like any other, not a move to the next control.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;

private:
    void placeLeftWidget();
    // Reports an event to the control's handlers; true when the view must leave the event
    // alone (a handler asked to skip it, or closed the view).
    template <typename Report> bool skipped(Report report);
    // Without column selection, the keys that make a drag select columns are taken away
    // from mouse events.
    template <typename Handler> void withoutColumnSelection(QMouseEvent *event, Handler handler);

    LineViewControl *m_control;
    QWidget *m_leftWidget = nullptr;
    int m_leftWidth = 0;
};
