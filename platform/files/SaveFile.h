#pragma once

#include <QSaveFile>

#include <chrono>

// A file written whole or not at all, as QSaveFile writes it: the new content goes to a
// temporary file beside it (QSaveFile's own: "<name>." and six letters, given its name only
// when the save commits, where the file system can make one without a name) that replaces the
// file at commit. A save cut short (the program killed at that moment) can leave that
// temporary file behind; this class removes such files the next time it saves the same file.
//
// Only the temporary files of that very file, and only the ones no save is writing: while a
// save runs (in this or any other process, as with several instances of the program) it holds
// a lock on its temporary file; a file that is locked, or changed within the last minute
// (written by a save that has not locked it yet), is left alone.
class SaveFile : public QSaveFile
{
public:
    explicit SaveFile(const QString &name, QObject *parent = nullptr);

    // Removes the stale temporary files of this file, then opens as QSaveFile does and locks
    // the temporary file it writes.
    bool open(OpenMode mode) override;

    // Removes the temporary files that interrupted saves of file left beside it and that
    // nothing writes; the number removed.
    static int removeStaleTemporaryFiles(const QString &file);

    // A temporary file changed more recently than this may be one a save has just made.
    static constexpr std::chrono::seconds RecentChange{60};
};
