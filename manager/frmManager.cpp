#include "manager/frmManager.h"

#include "preferences/PreferencesDialogServices.h"
#include "preferences/clsProgramPreferences.h"

#include <QPointer>

frmManager::frmManager(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Session Manager"));
    RefreshSessionManager();
    QPointer<frmManager> self(this);
    PreferencesDialogServices &services = preferencesDialogServices();
    services.managerSessionDirectory = [self]() -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        return self->SessionDirectory;
    };
    services.refreshSessionManager = [self] {
        if (self)
            self->RefreshSessionManager();
    };
}

frmManager::~frmManager()
{
    PreferencesDialogServices &services = preferencesDialogServices();
    services.managerSessionDirectory = nullptr;
    services.refreshSessionManager = nullptr;
}

void frmManager::RefreshSessionManager()
{
    SessionDirectory = objPreferences.SessionDirectory;
}
