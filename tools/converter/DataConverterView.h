#pragma once

#include <QPlainTextEdit>

// The data converter's view: read-only text that the user selects, copies and drags out.
// Ctrl+A selects the whole text; other typed characters are discarded. Text dropped on it
// is handed on through textDropped (nothing is inserted); a drag of its selection out
// announces itself through dragStarting first.
class DataConverterView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DataConverterView(QWidget *parent = nullptr);

signals:
    void textDropped(const QString &text);
    void dragStarting();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
};
