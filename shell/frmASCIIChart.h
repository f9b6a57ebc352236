#pragma once

#include "documents/NonSessionDocument.h"

class QTextBrowser;

// The ASCII chart document (DocumentType 6): the chart page shipped with the program,
// ASCII.htm, else ASCII.txt, in a browser filling the window. Without either file a box
// says so and the chart opens empty. Escape unloads it.
class frmASCIIChart : public NonSessionDocument
{
    Q_OBJECT
public:
    explicit frmASCIIChart(QWidget *parent = nullptr);

    void RT_FIND() override;
    QTextBrowser *WB() const { return m_wb; }

    // Wide enough for the chart's table with no cell wrapped, some thirty lines high.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextBrowser *m_wb = nullptr;
};
