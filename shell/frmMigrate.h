#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QProgressBar;
class QTimer;

// Copies what version 2 left in its folders (configuration, sessions, scripts and
// preferences.xml) into the data folder, then writes the marker Config/migrate.dat. Shown
// modally by start-up; runs without further input and closes itself.
//
// Each of the four copy steps runs in its own turn of the event loop, so the label and the bar
// repaint between them. A source's CONFIG, SESSIONS, SCRIPTS and preferences.xml are found in
// any letter case; the data folder's are Config, Sessions and Scripts. Every copy is written
// whole, mode 0600, replacing a file of the same name. A copy that fails leaves the rest to be
// copied, no marker, and one warning box listing what was not copied.
class frmMigrate : public QDialog
{
    Q_OBJECT
public:
    // sources: the version-2 folders in copy order (a later one wins); commandLine: the
    // program's command line ("-auto" closes at once when the migration was done before).
    frmMigrate(const QString &dataFolder, const QStringList &sources, const QString &commandLine,
               QWidget *parent = nullptr);

    // Loads the dialog and, unless it declined, shows it modally until the copying is done.
    void showModal();

    // Copies the source folder and all below it onto the destination; a missing source is
    // skipped. False when anything was not copied.
    bool CopyFolder(const QString &source, const QString &destination);
    // Copies the source file onto the destination; a missing source is skipped.
    bool CopyFile(const QString &source, const QString &destination);

    // Writes the marker Config/migrate.dat of dataFolder (the folder Config made when missing):
    // the migration was done or declined.
    static bool WriteMarker(const QString &dataFolder);

    // What the last run could not copy (source paths).
    QStringList notCopied() const { return m_notCopied; }
    QString markerPath() const;

    QGroupBox *Frame1 = nullptr;
    QLabel *LBL = nullptr;
    QProgressBar *pb = nullptr;
    QTimer *tmrStart = nullptr;

protected:
    // The dialog runs by itself: Escape and the window's close do not stop a copy half-way.
    void reject() override;

private:
    bool Form_Load();
    void tmrStart_Timer();
    void startStep(int step);
    void copyStep(int step);
    void finish();
    // Entries of folder whose name equals name in any letter case.
    static QStringList entriesNamed(const QString &folder, const QString &name);

    QString m_dataFolder;
    QStringList m_sources;
    QString m_commandLine;
    QStringList m_notCopied;
    bool m_running = false;
};
