#pragma once

#include <QString>

#include <exception>

// The description of a caught failure as a message shows it: an automation error's own
// description, else the exception's text.
QString errorDescription(const std::exception &e);
