/*
 * Reduces a session to the members whose values differ from a new clsSession's, and writes them
 * back onto a session by member number. Both directions expand SESSION_MEMBERS, so a number names
 * the same member in each.
 */
#include "model/SessionDifferences.h"

namespace {

const clsSession &defaults()
{
    static const clsSession session;
    return session;
}

} // namespace

SessionDifferences::SessionDifferences(const clsSession &session)
{
    const clsSession &d = defaults();
#define SESSION_DIFFERENCE(no, member, element, kind, def, group, rule, conn) \
    if (!(session.member == d.member))                                      \
        m_entries.append(Entry{no, session.member});
    SESSION_MEMBERS(SESSION_DIFFERENCE)
#undef SESSION_DIFFERENCE
}

// Touches only the stored members: one that had its default value when captured leaves the
// target's value alone, so toSession() starts from a fresh object.
void SessionDifferences::applyTo(clsSession &session) const
{
    for (const Entry &e : m_entries) {
        switch (e.member) {
#define SESSION_APPLY(no, member, element, kind, def, group, rule, conn)                         \
    case no:                                                                                     \
        session.member = std::get<std::remove_cvref_t<decltype(session.member)>>(e.value);      \
        break;
            SESSION_MEMBERS(SESSION_APPLY)
#undef SESSION_APPLY
        default:
            break;
        }
    }
}

SessionRef SessionDifferences::toSession() const
{
    SessionRef session = SessionRef::create();
    applyTo(*session);
    return session;
}
