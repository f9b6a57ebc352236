#pragma once

#include "DataFolderFixture.h"

#include "model/ConnectionMethods.h"
#include "session/connection/SessionConnection.h"
#include "tests/session/support/FakeLink.h"

#include <memory>
#include <optional>

// A whole session window on the real main window whose link, for the connection method a
// test picks, is a scripted one.
class ScriptedLinkFixture : public DataFolderFixture
{
protected:
    void TearDown() override
    {
        if (w && w->state().cnConnectionState == 1)
            w->CONNECTION_STATE(0);
        DataFolderFixture::TearDown();
    }

    // Puts a scripted link in the place of the method's and connects through it.
    template<typename Link = FakeLink>
    Link &connectThrough(int method)
    {
        auto owned = std::make_unique<Link>();
        Link &link = *owned;
        w->connection().replaceLink(method, std::move(owned));
        session->ConnectionMethod = method;
        EXPECT_EQ(w->CONNECTION_STATE(1), 1);
        EXPECT_TRUE(link.isOpen());
        link.completeOpen();
        // A serial line, a modem and a remote service tell the window they are up through
        // paths of their own (the serial control's open, the modem's answer, the service
        // client's state), which a scripted link does not take: the window is told so here.
        const std::optional<MethodLink> kind = methodLink(method);
        if (kind == MethodLink::SerialLine || kind == MethodLink::Modem || kind == MethodLink::Service)
            w->ApplyConnectedState();
        EXPECT_TRUE(w->linkUp());
        return link;
    }
};
