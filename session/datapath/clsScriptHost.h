#pragma once

#include <QObject>

// The object a session's scripts see as "Host": what a script asks of the program arrives
// here as a notification, which the owner of the host acts on.
class clsScriptHost : public QObject
{
    Q_OBJECT
public:
    explicit clsScriptHost(QObject *parent = nullptr);
};
