/*
 * Holds the switch between the real prompts and installed ones, and converts filters and colours
 * between the program's forms and Qt's. prompts() reads g_installed anew on each call, so a change
 * made by setPrompts() counts from the next call. confirmCreate() asks through its own object's
 * messageBox(), so a substitute answers that question as well.
 */
#include "platform/ui/Prompts.h"
#include "platform/ui/QtPrompts.h"

#include <QFileInfo>

namespace ui {

namespace {
Prompts *g_installed = nullptr;
}

bool Prompts::confirmCreate(const FileDialogRequest &request, const QString &path)
{
    if (!request.createPrompt || QFileInfo::exists(path))
        return true;
    const QString text = path + QStringLiteral("\r\nThis file does not exist.\r\nDo you want to create it?");
    return messageBox({request.title, text, vbYesNo | vbQuestion}) == vbYes;
}

Prompts &prompts()
{
    if (g_installed)
        return *g_installed;
    // Built on the first call that finds nothing installed.
    static QtPrompts real;
    return real;
}

void setPrompts(Prompts *p)
{
    g_installed = p;
}

Prompts *installedPrompts()
{
    return g_installed;
}

QString qtFilterFromPairs(const QString &pairs)
{
    const QStringList parts = pairs.split('|');
    QStringList out;
    // Steps by pairs and drops a last part without a partner; "Logs|*.log;*.txt" becomes "Logs
    // (*.log *.txt)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt reads the patterns from the parentheses of the name.
        if (!name.contains('('))
            name += " (" + patterns + ")";
        else
            name = name.left(name.indexOf('(')).trimmed() + " (" + patterns + ")";
        out << name;
    }
    return out.join(";;");
}

QString defaultSuffixFromPairs(const QString &pairs)
{
    const QStringList parts = pairs.split('|');
    if (parts.size() < 2)
        return QString();
    const QString first = parts[1].split(';').first().trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return QString();
    const QString suffix = first.mid(2);
    // "*.*" leaves "*" here, which is no usable extension.
    return suffix.contains('*') || suffix.contains('?') ? QString() : suffix;
}

QColor colorFromValue(int value)
{
    // 0x0000FF is pure red and 0xFF0000 pure blue; bits above the low 24 are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int valueFromColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace ui
