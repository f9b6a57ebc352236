#include "preferences/PreferencesSessionModel.h"

#include "foundation/clsLogger.h"

#include <QDateTime>
#include <QLocale>

namespace {

void appendText(QDomDocument &doc, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement e = doc.createElement(name);
    if (!text.isEmpty())
        e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
}

} // namespace

QString preferencesProductName()
{
    return QStringLiteral("Zelmor Terminal Emulator");
}

QDomElement startPreferencesDocument(QDomDocument &doc)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDomElement root = doc.createElement(QStringLiteral("root"));
    QDomElement header = doc.createElement(QStringLiteral("header"));
    appendText(doc, header, QStringLiteral("name"), preferencesProductName());
    appendText(doc, header, QStringLiteral("detail"), QStringLiteral("Zelmor Application Settings File"));
    appendText(doc, header, QStringLiteral("version"), QStringLiteral("3.0.162"));
    appendText(doc, header, QStringLiteral("date"), QLocale().toString(now.date(), QLocale::ShortFormat));
    appendText(doc, header, QStringLiteral("time"), QLocale().toString(now.time(), QLocale::LongFormat));
    root.appendChild(header);
    doc.appendChild(root);
    return root;
}

bool writeBuiltInDefaultSession(const QString &path)
{
    objLogger.warn(QStringLiteral("default session not written (no session model): ") + path);
    return false;
}
