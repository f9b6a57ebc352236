/*
 * Shows the ASCII chart from the shared files folder in a text browser that fills the window. The
 * constructor loads the HTML page if there is one, otherwise the plain text, and reports a missing
 * file if neither exists. The size hint is then measured from whatever was loaded.
 */
#include "shell/frmASCIIChart.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "platform/ui/Prompts.h"

#include <QFile>
#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

frmASCIIChart::frmASCIIChart(QWidget *parent)
    : NonSessionDocument(QStringLiteral("ASCII Chart"), true, parent)
{
    setWindowTitle(QStringLiteral("ASCII Chart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_wb = new QTextBrowser(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    // A click on a link must not replace the chart with another page.
    m_wb->setOpenLinks(false);
    layout->addWidget(m_wb);

    const QString folder = ProgramLocations::sharedFilesDirectory();
    const QString page = folder + QStringLiteral("/ASCII.htm");
    const QString text = folder + QStringLiteral("/ASCII.txt");
    if (objFileIO.FileExists(page)) {
        m_wb->setSource(QUrl::fromLocalFile(page), QTextDocument::HtmlResource);
        sessionFile = page;
        SessionName = QStringLiteral("ASCII Chart");
    } else if (objFileIO.FileExists(text)) {
        QFile file(text);
        if (file.open(QIODevice::ReadOnly))
            m_wb->setPlainText(QString::fromLatin1(file.readAll()));
        sessionFile = text;
        SessionName = QStringLiteral("ASCII Chart");
    } else {
        ui::prompts().msgBox(folder + QStringLiteral("/ASCII.htm file not found."), ui::vbOKOnly,
                             DocumentFileHeader::programTitle);
    }
}

QSize frmASCIIChart::sizeHint() const
{
    // The page laid out with nothing wrapped gives its tables their natural widths.
    std::unique_ptr<QTextDocument> page(m_wb->document()->clone());
    page->setDefaultFont(m_wb->document()->defaultFont());
    page->setTextWidth(-1);
    qreal table = 0;
    // Tables are child frames of the root frame; the widest one counts.
    for (QTextFrame *frame : page->rootFrame()->childFrames())
        table = qMax(table, page->documentLayout()->frameBoundingRect(frame).width());
    const int chrome = 2 * m_wb->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_wb);
    // A table 500.3 wide with margins of 4 gives 509. Plain text has no child frames, so it falls
    // back to 80 average characters.
    const int width = table > 0 ? qCeil(table + 2 * page->documentMargin()) : fontMetrics().averageCharWidth() * 80;
    return QSize(width + chrome, 30 * m_wb->fontMetrics().lineSpacing() + chrome);
}

void frmASCIIChart::RT_FIND()
{
    m_wb->setFocus(Qt::OtherFocusReason);
}

void frmASCIIChart::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        CloseMe();
        // The return keeps Escape from the base class, which handles every other key.
        return;
    }
    NonSessionDocument::keyPressEvent(event);
}
