#include "shell/frmASCIIChart.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "platform/ui/Prompts.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

frmASCIIChart::frmASCIIChart(QWidget *parent)
    : NonSessionDocument(QStringLiteral("ASCII Chart"), true, parent)
{
    setWindowTitle(QStringLiteral("ASCII Chart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_wb = new QTextBrowser(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_wb->setOpenLinks(false);
    layout->addWidget(m_wb);
    resize(640, 480);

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

void frmASCIIChart::RT_FIND()
{
    m_wb->setFocus(Qt::OtherFocusReason);
}

void frmASCIIChart::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        CloseMe();
        return;
    }
    NonSessionDocument::keyPressEvent(event);
}
