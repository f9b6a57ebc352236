#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares. The first call sets the process up once: offscreen Qt
// with an application object, data, config and state folders inside one private temporary
// folder (so nothing reads or writes the user's real folders), and prompts that answer
// every box with its default button and cancel every dialog. The temporary folder goes
// when the process ends normally.
namespace fuzz {

void initialize();

// The private temporary folder.
QString scratchFolder();

// Writes data to a file named name in the scratch folder and returns its path.
QString writeScratchFile(const QString &name, const QByteArray &data);

// The bytes of the file at path; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Removes everything inside the scratch folder, the data, config and state folders
// included (the readers make them again when they need them), so one input leaves
// nothing behind for the next.
void clearScratch();

// A failed expectation about a reader: says what on stderr and aborts, so the fuzzer keeps
// the input as a finding.
void require(bool good, const char *what);

// Clears what the prompts recorded (they record every box shown).
void forgetPrompts();

// A document file without its header, which holds the time it was written.
QByteArray withoutHeader(const QByteArray &document);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
