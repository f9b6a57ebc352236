// Session windows opened and closed leave nothing behind: the actions of their bars go with
// them, the program's logo is painted once for all of them, and a hundred windows opened and
// closed after a warm-up keep the resident set within a megabyte (under the address checker,
// the live heap: see heldKiB).
#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/ProgramInfo.h"
#include "documents/modOpen.h"
#include "model/modSessionFile.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/bars/CommandTools.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/window/frmSession.h"
#include "tests/main/Instrumented.h"
#include "tests/session/window/MainWindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPixmapCache>
#include <QPointer>
#include <QTemporaryDir>

#include <malloc.h>

#ifdef ZELMOR_TEST_INSTRUMENTED
// The address checker's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

[[maybe_unused]] qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

class SessionWindowMemory : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MainWindowFixture::SetUp();
        SessionRef s = SessionRef::create();
        s->sSessionFile = file();
        ASSERT_TRUE(WriteSessionFile(*s));
    }

    QString file() const { return dir.path() + QStringLiteral("/memory.ztf"); }

    // The session file's window, opened as a user opens it.
    frmSession *open()
    {
        OpenDocumentFile(file());
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(file())));
    }

    // Closes the window and lets the program's event loop take down what was left for it.
    bool close(frmSession *window)
    {
        window->CloseMe();
        const bool gone = settle([] { return DocumentRegistry.Count() == 0; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone;
    }

    bool openAndClose(int count)
    {
        for (int i = 0; i < count; ++i) {
            frmSession *window = open();
            if (!window)
                return false;
            settle([] { return false; }); // shown and painted
            if (!close(window))
                return false;
        }
        return true;
    }

    // What the program holds, in KiB: the resident set without Qt's pixmap cache, which is
    // bounded by its own limit, and without the memory the allocator holds free. Under the
    // address checker the resident set holds what the checker keeps besides (freed memory
    // in quarantine, its allocator's own free lists, records of where each block was
    // allocated), which grows with every window opened whether the program leaks or not;
    // there the live heap is measured: the bytes allocated and not freed.
    static qint64 heldKiB()
    {
        QPixmapCache::clear();
#ifdef ZELMOR_TEST_INSTRUMENTED
        return qint64(__sanitizer_get_current_allocated_bytes() / 1024);
#else
        malloc_trim(0);
        return residentKiB();
#endif
    }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
};

TEST_F(SessionWindowMemory, TheBarActionsGoWithTheirWindowAndTheLogoIsPaintedOnce)
{
    frmSession *window = open();
    ASSERT_NE(window, nullptr);
    settle([] { return false; });
    QList<QPointer<QAction>> actions;
    const CommandBar &bar = *window->widgets().abSession;
    for (int b = 0; b < bar.bandCount(); ++b) {
        const CommandTools &tools = bar.bandAt(b)->tools();
        for (int t = 0; t < tools.count(); ++t)
            actions.append(tools.item(t)->action());
    }
    ASSERT_GT(actions.size(), 20);
    const qint64 logo = ProgramIcon().cacheKey();
    EXPECT_EQ(window->windowIcon().cacheKey(), logo);
    ASSERT_TRUE(close(window));
    for (const QPointer<QAction> &action : actions)
        EXPECT_TRUE(action.isNull());

    window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowIcon().cacheKey(), logo);
    EXPECT_EQ(ProgramIcon().cacheKey(), logo);
    ASSERT_TRUE(close(window));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SessionWindowMemory, AHundredWindowsAfterAWarmUpKeepTheResidentSetWithinAMegabyte)
{
    ASSERT_TRUE(openAndClose(20));
    const qint64 before = heldKiB();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(openAndClose(100));
    const qint64 grown = heldKiB() - before;
    EXPECT_LT(grown, 1024) << "KiB";
    EXPECT_TRUE(prompts.shown().isEmpty());
}

} // namespace
