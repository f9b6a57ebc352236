#include "session/datapath/clsScriptHost.h"

clsScriptHost::clsScriptHost(QObject *parent)
    : QObject(parent)
{
}
