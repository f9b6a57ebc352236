#pragma once

#include "platform/automation/DispatchClass.h"

#include <QFile>

namespace script {

// A text file opened by the FileSystemObject for reading, writing or appending. Text is
// read whole when opened for reading; "ANSI" files are Latin-1 byte for byte, Unicode
// ones UTF-16 (little-endian, with a byte-order mark when written).
class TextStream : public automation::DispatchClass<TextStream>
{
public:
    enum Mode { ForReading = 1, ForWriting = 2, ForAppending = 8 };

    // Raises the script errors for a file that cannot be opened.
    TextStream(const QString &path, Mode mode, bool unicode);
    ~TextStream() override;
    static const automation::MemberTable<TextStream> &memberTable();

    QString ReadLine();
    QString ReadAll();
    QString Read(std::int32_t characters);
    void Skip(std::int32_t characters);
    void SkipLine();
    void Write(const QString &text);
    void WriteLine(const std::optional<QString> &text);
    void WriteBlankLines(std::int32_t lines);
    void Close();
    bool atEndOfStream() const;
    bool atEndOfLine() const;
    std::int32_t line() const { return m_line; }
    std::int32_t column() const { return m_column; }

private:
    void requireReading() const;
    void requireWriting() const;
    void advance(qsizetype n);

    QFile m_file;
    Mode m_mode;
    bool m_unicode;
    QString m_text;          // reading: the whole file
    qsizetype m_pos = 0;
    std::int32_t m_line = 1, m_column = 1;
};

} // namespace script
