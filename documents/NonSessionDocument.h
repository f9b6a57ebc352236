#pragma once

#include "documents/IDocumentWindow.h"

#include <QWidget>

// Base of the document windows that are not session windows: the ASCII chart (registered,
// DocumentType 6) and the script debug window (never registered, DocumentID 0). Their
// protocol answers are fixed: no data format (11), no connection (4), no highlight and no
// line numbers; session members are not carried.
class NonSessionDocument : public QWidget, public IDocumentWindow
{
    Q_OBJECT
public:
    // statusText is what the status bar shows while the window is active; isChart makes
    // the window the one AsciiChartDocumentID names.
    NonSessionDocument(const QString &statusText, bool isChart, QWidget *parent = nullptr);

    qint32 DC_SET_CONVERSION(qint32 cmMethod) override;
    void DC_SET_GROUP_BYTES(qint16 groupbytes) override;
    qint32 CONNECTION_STATE(qint32 cnState) override;
    bool RT_HIGHLIGHT(qint32 nState) override;
    bool RT_LINENUMBER(qint32 nState) override;
    void CloseMe() override;
    // Gives the window the focus; windows with a view of their own give it that view.
    void RT_FIND() override;

    void Form_Activate() override;
    void Form_Unload() override;
    QWidget *documentWidget() override { return this; }

private:
    QString m_statusText;
    bool m_isChart;
};
