#include "documents/NonSessionDocument.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/modDocuments.h"
#include "documents/modMenu.h"
#include "preferences/MainWindowLinks.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QMdiSubWindow>

#include <exception>

namespace {

// Runs one step of an activation or unload; a failing step is skipped.
template<typename F>
void step(F &&f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

void uncheckViewTool(const char *key)
{
    if (CommandBar *bar = mainWindowLinks().menu)
        bar->tool(QStringLiteral("popView"), QString::fromLatin1(key))->setChecked(false);
}

} // namespace

NonSessionDocument::NonSessionDocument(const QString &statusText, bool isChart, QWidget *parent)
    : QWidget(parent), m_statusText(statusText), m_isChart(isChart)
{
}

qint32 NonSessionDocument::DC_SET_CONVERSION(qint32)
{
    step([] { UpdateDataFormatMenu(11, 11, 0); });
    return 11;
}

void NonSessionDocument::DC_SET_GROUP_BYTES(qint16)
{
}

qint32 NonSessionDocument::CONNECTION_STATE(qint32)
{
    step([] { UpdateConnectionMenu(4, 0); });
    return 4;
}

bool NonSessionDocument::RT_HIGHLIGHT(qint32)
{
    step([] { uncheckViewTool("highlight"); });
    return false;
}

bool NonSessionDocument::RT_LINENUMBER(qint32)
{
    step([] { uncheckViewTool("linenumber"); });
    return false;
}

void NonSessionDocument::CloseMe()
{
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
}

void NonSessionDocument::RT_FIND()
{
    setFocus(Qt::OtherFocusReason);
}

void NonSessionDocument::Form_Activate()
{
    step([this] { DocumentRegistry.CurrentDocID = DocumentID; });
    step([] { DocumentRegistry.ActiveTerminalSession = -1; });
    if (m_isChart)
        step([this] { AsciiChartDocumentID = DocumentID; });
    step([this] { SetStatusMessage(m_statusText, false); });
    step([this] { RT_HIGHLIGHT(-1); });
    step([this] { RT_LINENUMBER(-1); });
    step([this] { DC_SET_CONVERSION(11); });
    step([this] { CONNECTION_STATE(3); });
}

void NonSessionDocument::Form_Unload()
{
    // The debug window is never registered: it has nothing to take back.
    if (!m_isChart)
        return;
    step([] { AsciiChartDocumentID = -1; });
    step([] { SetStatusMessage(QString(), false); });
    step([] {
        if (const auto &start = documentServices().startAutoResizeTimer)
            start();
    });
    step([this] { DocumentRegistry.Remove(DocumentRegistry.GetCollectionIndex(DocumentID)); });
    step([] { DocumentRegistry.CurrentDocID = 0; });
}
