#pragma once

#include "documents/DocumentRegistry.h"
#include "documents/modOpen.h"
#include "model/modSessionFile.h"
#include "session/window/frmSession.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The session window of a session file at path, written from the defaults after edit has
// changed them, opened as the program opens a file, with its first layout done.
inline frmSession &openSessionFileWindow(const QString &path, const std::function<void(clsSession &)> &edit = {})
{
    SessionRef s = SessionRef::create();
    s->sSessionFile = path;
    if (edit)
        edit(*s);
    EXPECT_TRUE(WriteSessionFile(*s));
    OpenDocumentFile(path);
    auto *w = dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(path)));
    if (!w)
        throw std::runtime_error("no session window for " + path.toStdString());
    QCoreApplication::processEvents();
    return *w;
}
