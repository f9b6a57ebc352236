#include "documents/modConnectionMethods.h"

#include <QComboBox>

namespace {

struct MethodRow {
    const char *text;
    qint32 code;
    qint16 port;
};

// In the order the user sees them.
const MethodRow kMethods[] = {
    {"TELNET", 0, 23},          {"SERIAL (RS232)", 1, 0},    {"SERIAL (RS422)", 12, 0},   {"SERIAL (RS485)", 13, 0},
    {"Dial Up (Modem)", 14, 0}, {"SSH Auto", 11, 22},        {"SSH 1", 9, 22},            {"SSH 2", 10, 22},
    {"REXEC", 2, 512},          {"RSH", 3, 514},             {"RLOGIN", 4, 513},          {"ECHO", 5, 7},
    {"DAYTIME", 6, 13},         {"CHARGEN", 7, 19},          {"RAW-TCP-Client", 8, 0},    {"RAW-UDP", 15, 0},
    {"RAW-TCP-Server", 16, 8081},
};

} // namespace

void FillConnectionMethodList(QComboBox &list)
{
    list.clear();
    for (const MethodRow &row : kMethods) {
        list.addItem(QString::fromLatin1(row.text));
        list.setItemData(list.count() - 1, row.code);
    }
    list.setCurrentIndex(0);
}

qint16 DefaultPortForMethod(qint32 method)
{
    for (const MethodRow &row : kMethods) {
        if (row.code == method)
            return row.port;
    }
    return 0;
}
