#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class FlexGrid;
class IRepeaterImportTarget;
class XmlNode;
class XmlNodeReader;

// One import of a command-library or variable-manager file into a grid of the command
// repeater, as ToolFileImport.h tells. The file is read a part at a time and the rows of its
// entries go into the grid as they are read, so that neither the file's tree nor the rows
// wait whole in memory; a file found damaged or refused once read to its end leaves the grid
// as it was before (a damaged entry keeps the rows before it, as ever).
//
// run() does it all before it returns. start() does a part on each turn of the event loop,
// so that the program answers meanwhile: progressed() tells how far it got, in percent of the
// file, and finished() what came of it (run()'s result), after the boxes it showed. The grid
// must outlive the import; destroying the importer ends it where it stands.
class ToolFileImporter : public QObject
{
    Q_OBJECT
public:
    enum Kind { CommandLibrary, VariableManager };

    ToolFileImporter(Kind kind, const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater,
                     QObject *parent = nullptr);
    ~ToolFileImporter() override;

    bool run();
    void start();
    bool isRunning() const { return m_running; }

    // Tokens of the file read in one part.
    static constexpr qint64 TokensPerPart = 8192;

signals:
    void progressed(int percent);
    void finished(bool imported);

private:
    void begin();
    // Reads one part; false once the file was read.
    bool readPart();
    void addRows();
    bool conclude();
    bool finish(bool imported);

    const Kind m_kind;
    const QString m_path;
    FlexGrid &m_grid;
    IRepeaterImportTarget &m_repeater;
    std::unique_ptr<XmlNodeReader> m_reader;
    std::vector<XmlNode> m_taken;      // entries read and not yet in the grid
    std::optional<QString> m_listError; // a damaged entry: no more rows are taken
    int m_rowsBefore = 0;
    int m_percent = -1;
    bool m_running = false;
    QTimer m_turn;
};
