#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Appends text of bytes only (every character U+0000-U+00FF, the usual case) one byte a
// character, in one pass; false when a character lies above, and then what was appended is
// not the text's wire form.
bool narrowInto(QByteArray &bytes, QStringView text);

// Text as the bytes that go to the wire: U+0000-U+00FF one byte each, anything above as its
// UTF-8 bytes.
QByteArray wireBytes(const QString &text);
