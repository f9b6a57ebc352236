#pragma once

#include <QDeadlineTimer>

class QAbstractSocket;
class QSerialPort;

namespace transports {

// Hands what a socket or a serial port keeps for writing to the system, each time the
// system has room for more, until nothing is kept or the deadline passes (one that has
// passed still hands over what fits now). This is for a caller about to block the thread:
// the system then carries the bytes meanwhile, at the pace of the connection or the line.
//
// The device's signals are held back while it runs, so that no handler of its owner runs
// inside a blocking wait: a write that failed is left in the device's state and error,
// for the owner to look at afterwards.
void writeOut(QAbstractSocket &socket, QDeadlineTimer deadline);
void writeOut(QSerialPort &port, QDeadlineTimer deadline);

} // namespace transports
