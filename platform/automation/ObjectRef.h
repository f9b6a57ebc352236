#pragma once

#include <atomic>
#include <utility>

namespace automation {

class DispatchObject;

// The reference count of a dispatch object. When the last reference goes, lastReleased()
// runs at once (deterministically, on the releasing thread) with one guard reference held,
// so that references taken meanwhile (a terminate handler handing "Me" around) do not
// release the object a second time. The default deletes the object; a script class
// overrides it to run its terminate handler and then calls finishRelease().
class RefCountedObject
{
public:
    RefCountedObject() = default;
    RefCountedObject(const RefCountedObject &) = delete;
    RefCountedObject &operator=(const RefCountedObject &) = delete;

    void addRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            m_refs.store(1, std::memory_order_relaxed); // the guard reference
            lastReleased();
        }
    }
    int refCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }

protected:
    virtual ~RefCountedObject() = default;
    // Called once the last reference has gone, with the guard reference held. Must end
    // with finishRelease() (the default does nothing else) and must not throw.
    virtual void lastReleased() noexcept { finishRelease(); }
    // Drops the guard reference: deletes the object unless a reference was taken and kept
    // meanwhile (the object then lives on, and lastReleased() runs again when that goes).
    void finishRelease() noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    std::atomic<int> m_refs{0};
};

// A counted reference to a dispatch object; a null reference is Nothing.
class ObjectRef
{
public:
    ObjectRef() noexcept = default;
    ObjectRef(std::nullptr_t) noexcept {}
    // Takes a new reference to object (which may have been just created with a count of 0).
    inline ObjectRef(DispatchObject *object) noexcept; // defined in DispatchObject.h
    ObjectRef(const ObjectRef &other) noexcept : m_object(other.m_object)
    {
        if (m_object)
            m_object->addRef();
    }
    ObjectRef(ObjectRef &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~ObjectRef()
    {
        if (m_object)
            m_object->release();
    }
    ObjectRef &operator=(const ObjectRef &other) noexcept
    {
        ObjectRef(other).swap(*this);
        return *this;
    }
    ObjectRef &operator=(ObjectRef &&other) noexcept
    {
        ObjectRef(std::move(other)).swap(*this);
        return *this;
    }
    void swap(ObjectRef &other) noexcept { std::swap(m_object, other.m_object); }
    // Drops the reference now (Set x = Nothing).
    void reset() noexcept { ObjectRef().swap(*this); }

    // Defined in DispatchObject.h, where the object's class is known: a file that reaches
    // the object includes it.
    inline DispatchObject *get() const noexcept;
    inline DispatchObject *operator->() const noexcept;
    inline DispatchObject &operator*() const noexcept;
    explicit operator bool() const noexcept { return m_object != nullptr; }
    bool isNothing() const noexcept { return m_object == nullptr; }

    // The same object (VB "Is").
    friend bool operator==(const ObjectRef &a, const ObjectRef &b) noexcept
    {
        return a.m_object == b.m_object;
    }

private:
    RefCountedObject *m_object = nullptr;
};

// Makes a new object of class T and returns the first reference to it.
template<typename T, typename... Args>
ObjectRef makeObject(Args &&...args)
{
    return ObjectRef(new T(std::forward<Args>(args)...));
}

} // namespace automation
