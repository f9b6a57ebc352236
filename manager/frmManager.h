#pragma once

#include <QString>
#include <QWidget>

// The session manager tool window. While it exists the preferences dialog can read the
// folder it shows and have it rebuilt.
class frmManager : public QWidget
{
    Q_OBJECT
public:
    explicit frmManager(QWidget *parent = nullptr);
    ~frmManager() override;

    // The folder whose tree the window shows.
    QString SessionDirectory;

    // Takes the preference SessionDirectory as the root of the session tree.
    void RefreshSessionManager();
};
