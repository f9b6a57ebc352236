#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The colours of one kind of element in the line view. Colours are 24-bit values with red
// in the low byte (a value with the top bit set names a system colour).
struct ColorSlot {
    qint32 ForeColor = 0;
    qint32 BackColor = 0;
    bool BackColorEnabled = false; // false: the view's own background
    bool operator==(const ColorSlot &) const = default;
};

// One keyword and its group (1 to 3; any other value leaves it without colour).
struct ColorKeyword {
    QString command;
    qint32 coloridx = 0;
    bool operator==(const ColorKeyword &) const = default;
};

// A colour-syntax template: slots 1 to 5 (keyword groups 1 to 3, strings, comment blocks;
// slot 0 unused), the switches and delimiters, and keywords 1 to 200 (entry 0 unused);
// every user of the keywords stops at the first empty one.
struct ColorSyntaxSettings {
    static constexpr int kSlots = 5;
    static constexpr int kKeywords = 200;

    std::array<ColorSlot, kSlots + 1> colors{};
    bool StringsEnabled = false;
    bool CommentsEnabled = false;
    QString StringDelimeter;
    QString StartCommentDelimiter;
    QString EndCommentDelimiter;
    std::array<ColorKeyword, kKeywords + 1> commands{};
    bool operator==(const ColorSyntaxSettings &) const = default;
};

// The name of slot 1 to 5 ("Color 1" ... "Comment Blocks"); empty for any other number.
QString ColorSlotName(int slot);

// Reads the template at path. On success the caller's settings are replaced whole; on any
// failure (a missing file without a message, otherwise after the reader's boxes) they are
// left exactly as they were.
bool RecallColorSyntaxFile(const QString &path, ColorSyntaxSettings &settings);

// Writes settings to path (empty keywords skipped); false after the writer's box.
bool SaveColorSyntaxFile(const QString &path, const ColorSyntaxSettings &settings);

// The templates of folder: its regular files matching "*.zsf" in any case whose names do
// not begin with ".", as folder + "/" + name, in name order. A missing folder holds none. A
// folder that cannot be listed (a file, no permission) shows the "DEBUG" box and gives no
// list, which callers take as an empty one.
std::optional<QStringList> ListAllColorFiles(const QString &folder);
