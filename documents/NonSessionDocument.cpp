/*
 * Answers the common document protocol with fixed values for windows without a terminal session,
 * and pushes those values into the main window's menus. Activation makes the window the registry's
 * current document and then calls its own protocol methods to reset the menus; unload takes a
 * chart out of the registry again. The work is cut into separate documentStep calls, so that a
 * failing step does not keep the later ones from running.
 */
#include "documents/NonSessionDocument.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentSteps.h"
#include "documents/modDocuments.h"
#include "documents/modMenu.h"

#include <QMdiSubWindow>

namespace {

void uncheckViewTool(const char *key)
{
    documentServices().mainMenu.setChecked(QStringLiteral("popView"), QString::fromLatin1(key), false);
}

} // namespace

NonSessionDocument::NonSessionDocument(const QString &statusText, bool isChart, QWidget *parent)
    : QWidget(parent), m_statusText(statusText), m_isChart(isChart)
{
}

qint32 NonSessionDocument::DC_SET_CONVERSION(qint32)
{
    documentStep([] { UpdateDataFormatMenu(11, 11, 0); });
    return 11;
}

void NonSessionDocument::DC_SET_GROUP_BYTES(qint16)
{
}

qint32 NonSessionDocument::CONNECTION_STATE(qint32)
{
    documentStep([] { UpdateConnectionMenu(4, 0); });
    return 4;
}

bool NonSessionDocument::RT_HIGHLIGHT(qint32)
{
    documentStep([] { uncheckViewTool("highlight"); });
    return false;
}

bool NonSessionDocument::RT_LINENUMBER(qint32)
{
    documentStep([] { uncheckViewTool("linenumber"); });
    return false;
}

void NonSessionDocument::CloseMe()
{
    // Closing goes through the sub-window where there is one, since its close handling also runs
    // the unload; the bare widget is closed only while nothing surrounds it.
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
    // A window that was never registered stores its DocumentID of 0 here, which stands for no
    // current document.
    documentStep([this] { DocumentRegistry.CurrentDocID = DocumentID; });
    documentStep([] { DocumentRegistry.ActiveTerminalSession = -1; });
    if (m_isChart)
        documentStep([this] { AsciiChartDocumentID = DocumentID; });
    documentStep([this] { SetStatusMessage(m_statusText, false); });
    // The arguments of these four calls carry no weight in this class, which ignores them:
    // CONNECTION_STATE(3) still reports 4. The calls are virtual, so an override in a derived
    // window runs instead.
    documentStep([this] { RT_HIGHLIGHT(-1); });
    documentStep([this] { RT_LINENUMBER(-1); });
    documentStep([this] { DC_SET_CONVERSION(11); });
    documentStep([this] { CONNECTION_STATE(3); });
}

void NonSessionDocument::Form_Unload()
{
    // The debug window is never registered: it has nothing to take back.
    if (!m_isChart)
        return;
    // A chart that closes behind the active window leaves that window current.
    const bool current = DocumentRegistry.CurrentDocID == DocumentID;
    documentStep([] { AsciiChartDocumentID = -1; });
    if (current)
        documentStep([] { SetStatusMessage(QString(), false); });
    documentStep([] {
        if (const auto &start = documentServices().startAutoResizeTimer)
            start();
    });
    documentStep([this] { DocumentRegistry.Remove(DocumentRegistry.GetCollectionIndex(DocumentID)); });
    // Tests the flag taken before the removal, so the answer does not depend on what Remove does
    // to CurrentDocID.
    if (current)
        documentStep([] { DocumentRegistry.CurrentDocID = 0; });
}
