/*
 * Serves a script's text file in two ways, chosen by the mode given to the constructor. For
 * reading, the whole file is decoded into m_text and closed at once, and the read methods then
 * move m_pos forward through advance(). For writing and appending the file stays open and text
 * goes straight to it. requireReading() and requireWriting() raise an error when a method does not
 * suit the mode.
 */
#include "platform/script/TextStream.h"

#include "platform/script/FileSystemObject.h"

namespace script {

const automation::MemberTable<TextStream> &TextStream::memberTable()
{
    using T = TextStream;
    static const automation::MemberTable<T> table =
        automation::MemberTable<T>(QStringLiteral("TextStream"))
            .method(QStringLiteral("ReadLine"), &T::ReadLine)
            .method(QStringLiteral("ReadAll"), &T::ReadAll)
            .method(QStringLiteral("Read"), &T::Read)
            .method(QStringLiteral("Skip"), &T::Skip)
            .method(QStringLiteral("SkipLine"), &T::SkipLine)
            .method(QStringLiteral("Write"), &T::Write)
            .method(QStringLiteral("WriteLine"), &T::WriteLine)
            .method(QStringLiteral("WriteBlankLines"), &T::WriteBlankLines)
            .method(QStringLiteral("Close"), &T::Close)
            .property(QStringLiteral("AtEndOfStream"), &T::atEndOfStream)
            .property(QStringLiteral("AtEndOfLine"), &T::atEndOfLine)
            .property(QStringLiteral("Line"), &T::line)
            .property(QStringLiteral("Column"), &T::column);
    return table;
}

TextStream::TextStream(const QString &path, Mode mode, bool unicode) : m_file(path), m_mode(mode), m_unicode(unicode)
{
    if (mode == ForReading) {
        if (!m_file.exists()) fsoError(FsoErrors::FileNotFound);
        if (!m_file.open(QIODevice::ReadOnly)) fsoError(FsoErrors::PermissionDenied);
        const QByteArray bytes = m_file.readAll();
        m_file.close();
        // A byte-order mark decides over the unicode argument, so a marked file opened as ANSI is
        // still read as UTF-16.
        if (bytes.startsWith("\xFF\xFE")) {
            // Halving drops an odd last byte: 7 bytes with the mark leave 5, which make 2
            // characters.
            m_text = QString(reinterpret_cast<const QChar *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        } else if (unicode) {
            m_text = QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
        } else {
            m_text = QString::fromLatin1(bytes);
        }
        return;
    }
    // Has to be asked before open(), which creates or empties the file.
    const bool existed = m_file.exists() && m_file.size() > 0;
    const QIODevice::OpenMode how = mode == ForAppending ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_file.open(how)) fsoError(FsoErrors::PermissionDenied);
    // The mark belongs at the very start, so appending writes it only to a file that was missing
    // or empty.
    if (unicode && (mode == ForWriting || !existed)) m_file.write("\xFF\xFE", 2);
}

TextStream::~TextStream() = default;

void TextStream::requireReading() const
{
    if (m_mode != ForReading) fsoError(FsoErrors::BadFileMode);
}

void TextStream::requireWriting() const
{
    // After Close() the file is no longer open, so a later write ends here too.
    if (m_mode == ForReading || !m_file.isOpen()) fsoError(FsoErrors::BadFileMode);
}

// Goes one character at a time to count lines, and stops at the end of the text, so callers may
// ask for more than is left. Only a line feed starts a new line; a carriage return counts as a
// column.
void TextStream::advance(qsizetype n)
{
    for (qsizetype i = 0; i < n && m_pos < m_text.size(); ++i, ++m_pos) {
        if (m_text[m_pos] == u'\n') { ++m_line; m_column = 1; }
        else ++m_column;
    }
}

bool TextStream::atEndOfStream() const
{
    // The reading methods that call atEndOfStream() first rely on this for their mode check.
    requireReading();
    return m_pos >= m_text.size();
}

bool TextStream::atEndOfLine() const
{
    requireReading();
    return m_pos >= m_text.size() || m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n';
}

// With "ab\r\ncd" at position 0, the line feed is found at 3, "ab\r" is cut out and chopped to
// "ab", and advance(4) stops at "c".
QString TextStream::ReadLine()
{
    if (atEndOfStream()) fsoError(FsoErrors::InputPastEnd);
    qsizetype end = m_text.indexOf(u'\n', m_pos);
    if (end < 0) end = m_text.size();
    QString line = m_text.mid(m_pos, end - m_pos);
    if (line.endsWith(u'\r')) line.chop(1);
    // The extra one steps over the line feed; on a last line without one, advance() stops at the
    // end.
    advance(end - m_pos + 1);
    return line;
}

QString TextStream::ReadAll()
{
    if (atEndOfStream()) fsoError(FsoErrors::InputPastEnd);
    const QString rest = m_text.mid(m_pos);
    advance(rest.size());
    return rest;
}

QString TextStream::Read(std::int32_t characters)
{
    if (characters < 0) automation::raiseError(automation::Errors::InvalidProcedureCall);
    if (atEndOfStream()) fsoError(FsoErrors::InputPastEnd);
    // Near the end this gives fewer characters than asked for, and line ends count as characters.
    const QString part = m_text.mid(m_pos, characters);
    advance(part.size());
    return part;
}

void TextStream::Skip(std::int32_t characters)
{
    requireReading();
    if (characters < 0) automation::raiseError(automation::Errors::InvalidProcedureCall);
    // Skipping past the end stops there without an error, unlike Read().
    advance(characters);
}

void TextStream::SkipLine()
{
    ReadLine();
}

void TextStream::Write(const QString &text)
{
    requireWriting();
    // Each UTF-16 unit is two bytes, hence the doubled size.
    if (m_unicode) m_file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    else m_file.write(text.toLatin1());
}

void TextStream::WriteLine(const std::optional<QString> &text)
{
    Write(text.value_or(QString()) + QStringLiteral("\r\n"));
}

void TextStream::WriteBlankLines(std::int32_t lines)
{
    if (lines < 0) automation::raiseError(automation::Errors::InvalidProcedureCall);
    Write(QStringLiteral("\r\n").repeated(lines));
}

void TextStream::Close()
{
    m_file.close();
    // The mode stays as it was, so reading after Close() finds an empty text and raises the error
    // for input past the end.
    m_text.clear();
    m_pos = 0;
}

} // namespace script
