#include "session/properties/frmSessionProperties.h"

#include "preferences/PreferencesDialogServices.h"
#include "session/model/modDefaultSession.h"
#include "session/model/modSessionFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::function<bool(frmSessionProperties &)> &showHook()
{
    static std::function<bool(frmSessionProperties &)> hook;
    return hook;
}

} // namespace

void frmSessionProperties::setShowHook(std::function<bool(frmSessionProperties &)> hook)
{
    showHook() = std::move(hook);
}

frmSessionProperties::frmSessionProperties(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Session Properties"));
    lblSessionFile = new QLabel(this);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSessionFile);
    layout->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSessionProperties::LoadSession(clsSession &objS, qint32 parentIDX)
{
    m_session = &objS;
    m_parentIDX = parentIDX;
    ReconnectRequired = false;
    lblSessionFile->setText(objS.sSessionFile);
    const bool saved = showHook() ? showHook()(*this) : exec() == QDialog::Accepted;
    if (saved)
        WriteSessionFile(objS);
    m_session = nullptr;
}

void EditDefaultSessionProperties()
{
    SessionRef session = SessionRef::create();
    LoadDefaultSession(session);
    frmSessionProperties sheet;
    sheet.LoadSession(*session, -1);
}

void InstallSessionPropertiesServices()
{
    preferencesDialogServices().editDefaultSession = [] { EditDefaultSessionProperties(); };
}
