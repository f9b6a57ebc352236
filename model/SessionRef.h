#pragma once

#include "model/clsSession.h"

#include "platform/automation/ObjectRef.h"

// A counted reference to a session object: the session window, the property sheet and
// the scripts that hold it see the same values. A null reference holds no object.
class SessionRef
{
public:
    SessionRef() = default;
    explicit SessionRef(clsSession *session) : m_ref(session) {}

    // A new object with the defaults.
    static SessionRef create() { return SessionRef(new clsSession); }

    clsSession *get() const { return static_cast<clsSession *>(m_ref.get()); }
    clsSession *operator->() const { return get(); }
    clsSession &operator*() const { return *get(); }
    explicit operator bool() const { return bool(m_ref); }

    // The same reference as scripts hold it.
    const automation::ObjectRef &objectRef() const { return m_ref; }

    friend bool operator==(const SessionRef &a, const SessionRef &b) { return a.m_ref == b.m_ref; }

private:
    automation::ObjectRef m_ref;
};
