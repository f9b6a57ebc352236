#pragma once

#include <QWidget>

class LineViewControl;

// The line-number margin of the line view: numbers from any first number, in any radix.
class LineNumberArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineNumberArea(LineViewControl *control, QWidget *parent);

    // The width that fits the widest number of the view.
    int widthFor(int digits) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineViewControl *m_control;
};
