/*
 * Both functions read the shared connection method table, so the list's order, its item codes and
 * the default ports follow the table's rows.
 */
#include "documents/modConnectionMethods.h"

#include "model/ConnectionMethods.h"

#include <QComboBox>

void FillConnectionMethodList(QComboBox &list)
{
    list.clear();
    for (const ConnectionMethodRow &row : kConnectionMethods) {
        list.addItem(QString::fromLatin1(row.text));
        list.setItemData(list.count() - 1, qint32(row.code));
    }
    list.setCurrentIndex(0);
}

qint16 DefaultPortForMethod(qint32 method)
{
    const ConnectionMethodRow *row = connectionMethod(method);
    return row ? row->port : qint16(0);
}
