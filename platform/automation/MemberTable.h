#pragma once

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"
#include "platform/automation/Enumerator.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace automation {

namespace detail {

// How an argument of a C++ member function is taken from a Variant argument:
//   Variant, const Variant&      as given (a left-out optional argument is Variant::missing())
//   Variant&                     by reference: what the member assigns goes back to the caller
//   std::optional<X>             nothing when left out, else as X
//   bool, std::uint8_t, std::int16_t, std::int32_t, float, double, Currency, QString
//                                converted by CBool, CByte, CInt, CLng, CSng, CDbl, CCur, CStr
//   ObjectRef                    an object or Nothing (error 424 for any other value)
// A left-out argument of any type but Variant and std::optional raises 449.
template<typename A, typename = void>
struct ArgumentConverter;

template<>
struct ArgumentConverter<Variant &>
{
    static Variant &convert(Variant &v) { return v; }
};

template<typename A>
struct ArgumentConverter<A, std::enable_if_t<std::is_same_v<std::remove_cvref_t<A>, Variant>
                                             && !std::is_same_v<A, Variant &>>>
{
    static const Variant &convert(Variant &v) { return v; }
};

template<typename X>
X convertValue(const Variant &v)
{
    if (v.isMissing())
        raiseError(Errors::ArgumentNotOptional);
    if constexpr (std::is_same_v<X, bool>)
        return CBool(v);
    else if constexpr (std::is_same_v<X, std::uint8_t>)
        return CByte(v);
    else if constexpr (std::is_same_v<X, std::int16_t>)
        return CInt(v);
    else if constexpr (std::is_same_v<X, std::int32_t>)
        return CLng(v);
    else if constexpr (std::is_same_v<X, float>)
        return CSng(v);
    else if constexpr (std::is_same_v<X, double>)
        return CDbl(v);
    else if constexpr (std::is_same_v<X, Currency>)
        return CCur(v);
    else if constexpr (std::is_same_v<X, QString>)
        return CStr(v);
    else if constexpr (std::is_same_v<X, ObjectRef>) {
        if (!v.isObject())
            raiseError(Errors::ObjectRequired);
        return v.objectRef();
    } else
        static_assert(sizeof(X) == 0, "no conversion from Variant to this argument type");
}

template<typename X>
struct IsOptional : std::false_type
{};
template<typename X>
struct IsOptional<std::optional<X>> : std::true_type
{
    using Value = X;
};

template<typename A>
struct ArgumentConverter<A, std::enable_if_t<!std::is_same_v<std::remove_cvref_t<A>, Variant>>>
{
    using X = std::remove_cvref_t<A>;
    static X convert(Variant &v)
    {
        if constexpr (IsOptional<X>::value) {
            if (v.isMissing())
                return std::nullopt;
            return convertValue<typename IsOptional<X>::Value>(v);
        } else {
            return convertValue<X>(v);
        }
    }
};

// Calls f with the arguments converted to the parameter types A...; missing trailing
// arguments are Variant::missing(); more arguments than parameters raise 450.
template<typename R, typename... A, typename F, std::size_t... I>
Variant callConverted(F &&f, Arguments args, std::index_sequence<I...>)
{
    constexpr std::size_t N = sizeof...(A);
    if (args.size() > N)
        raiseError(Errors::WrongArgumentCount);
    std::array<Variant, N> padding;
    [[maybe_unused]] auto argAt = [&](std::size_t i) -> Variant & {
        if (i < args.size())
            return args[i];
        padding[i] = Variant::missing();
        return padding[i];
    };
    if constexpr (std::is_void_v<R>) {
        f(ArgumentConverter<A>::convert(argAt(I))...);
        return Variant();
    } else {
        return Variant(f(ArgumentConverter<A>::convert(argAt(I))...));
    }
}

template<typename T, typename C, typename R, typename... A>
Variant adaptMember(T &object, R (C::*fn)(A...), Arguments args)
{
    return callConverted<R, A...>([&](auto &&...a) -> decltype(auto) { return (object.*fn)(std::forward<decltype(a)>(a)...); },
                                  args, std::index_sequence_for<A...>{});
}

template<typename T, typename C, typename R, typename... A>
Variant adaptMember(T &object, R (C::*fn)(A...) const, Arguments args)
{
    return callConverted<R, A...>([&](auto &&...a) -> decltype(auto) { return (object.*fn)(std::forward<decltype(a)>(a)...); },
                                  args, std::index_sequence_for<A...>{});
}

// The number of arguments a get function takes: -1 for a raw function (it takes what it is
// given).
template<typename F>
struct MemberArity
{
    static constexpr int value = -1;
};
template<typename C, typename R, typename... A>
struct MemberArity<R (C::*)(A...)>
{
    static constexpr int value = int(sizeof...(A));
};
template<typename C, typename R, typename... A>
struct MemberArity<R (C::*)(A...) const>
{
    static constexpr int value = int(sizeof...(A));
};
template<typename T, typename F>
constexpr int getArity()
{
    return std::is_invocable_r_v<Variant, F, T &, Arguments> ? -1 : MemberArity<F>::value;
}

template<typename T, typename F>
std::function<Variant(T &, Arguments)> adapt(F fn)
{
    if constexpr (std::is_invocable_r_v<Variant, F, T &, Arguments>) {
        return fn;
    } else {
        return [fn](T &object, Arguments args) -> Variant { return adaptMember<T>(object, fn, args); };
    }
}

} // namespace detail

// The members of a class that scripts call by name, for DispatchClass. A member is either
// a raw function Variant(T &, Arguments) or a member function of T whose parameters are
// converted from the arguments (see detail::ArgumentConverter; parameters Variant& receive
// by-reference arguments). Returned values become Variants (void gives Empty).
//
//   const MemberTable<RangeValue> &RangeValue::memberTable()
//   {
//       static const MemberTable<RangeValue> table = MemberTable<RangeValue>("RangeValue")
//           .property("Caption", &RangeValue::caption, &RangeValue::setCaption)
//           .property("Min", &RangeValue::min, &RangeValue::setMin)
//           .method("Execute", &RangeValue::Execute);
//       return table;
//   }
//
// Identifiers are given in order from 1 unless withDispId() sets one. A property get with
// parameters takes index arguments; a setter takes the index arguments and then the value.
// "Set obj.x = o" uses the member's Set function when it has one, else its Let function.
// A raw get function counts as a get without arguments (MemberKind::Value: in JScript obj.x
// is its value): a property with index arguments has a member function that takes them.
template<typename T>
class MemberTable
{
public:
    using Function = std::function<Variant(T &, Arguments)>;

    explicit MemberTable(const QString &className) : m_className(className) {}

    const QString &className() const { return m_className; }

    // A property, read-only when no setter is given.
    template<typename G>
    MemberTable &property(const QString &name, G get)
    {
        Member &m = add(name);
        m.get = detail::adapt<T>(get);
        m.getArity = detail::getArity<T, G>();
        return *this;
    }
    template<typename G, typename S>
    MemberTable &property(const QString &name, G get, S let)
    {
        Member &m = add(name);
        m.get = detail::adapt<T>(get);
        m.getArity = detail::getArity<T, G>();
        m.let = detail::adapt<T>(let);
        return *this;
    }
    // A property with separate Let and Set functions (for object-valued properties).
    template<typename G, typename L, typename S>
    MemberTable &property(const QString &name, G get, L let, S set)
    {
        Member &m = add(name);
        m.get = detail::adapt<T>(get);
        m.getArity = detail::getArity<T, G>();
        m.let = detail::adapt<T>(let);
        m.set = detail::adapt<T>(set);
        return *this;
    }
    // A write-only property.
    template<typename S>
    MemberTable &writeOnlyProperty(const QString &name, S let)
    {
        add(name).let = detail::adapt<T>(let);
        return *this;
    }
    template<typename M>
    MemberTable &method(const QString &name, M fn)
    {
        add(name).method = detail::adapt<T>(fn);
        return *this;
    }
    // Gives the member added last its own identifier.
    MemberTable &withDispId(DispId id)
    {
        m_members.last().id = id;
        return *this;
    }
    // Makes name the default member (DispIdValue, reached by the empty name).
    MemberTable &defaultMember(const QString &name)
    {
        m_default = indexOf(name);
        return *this;
    }
    // Makes the objects enumerable with For Each.
    MemberTable &enumerable(std::function<std::unique_ptr<Enumerator>(T &)> newEnum)
    {
        m_newEnum = std::move(newEnum);
        return *this;
    }

    DispId find(QStringView name) const
    {
        if (name.isEmpty())
            return m_default >= 0 ? DispIdValue : DispIdUnknown;
        const int i = indexOf(name);
        return i < 0 ? DispIdUnknown : m_members[i].id;
    }

    // A property read without arguments is a value; a method, a property with index
    // arguments and a write-only property are called.
    MemberKind kind(DispId id) const
    {
        const Member *m = byId(id);
        if (!m)
            return MemberKind::Unknown;
        return !m->method && m->get && m->getArity <= 0 ? MemberKind::Value : MemberKind::Callable;
    }

    QStringList memberNames() const
    {
        QStringList names;
        for (const Member &m : m_members)
            names << m.name;
        return names;
    }

    Variant invoke(T &object, DispId id, int flags, Arguments args) const
    {
        const Member *m = byId(id);
        if (!m)
            raiseError(Errors::NotSupported);
        const Function *f = nullptr;
        if (flags & (InvokeMethod | InvokePropertyGet))
            f = m->method ? &m->method : (m->get ? &m->get : nullptr);
        else if (flags & InvokePropertyPutRef)
            f = m->set ? &m->set : (m->let ? &m->let : nullptr);
        else if (flags & InvokePropertyPut)
            f = m->let ? &m->let : nullptr;
        if (!f)
            raiseError(Errors::NotSupported);
        if ((flags & (InvokePropertyPut | InvokePropertyPutRef)) && args.empty())
            raiseError(Errors::WrongArgumentCount);
        return (*f)(object, args);
    }

    std::unique_ptr<Enumerator> newEnum(T &object) const
    {
        if (!m_newEnum)
            raiseError(Errors::NotSupported);
        return m_newEnum(object);
    }

private:
    struct Member
    {
        QString name;
        DispId id = DispIdUnknown;
        Function get, let, set, method;
        int getArity = -1;
    };

    Member &add(const QString &name)
    {
        Member m;
        m.name = name;
        m.id = DispId(m_members.size() + 1);
        m_members.append(std::move(m));
        return m_members.last();
    }
    int indexOf(QStringView name) const
    {
        for (int i = 0; i < m_members.size(); ++i)
            if (name.compare(m_members[i].name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    const Member *byId(DispId id) const
    {
        if (id == DispIdValue)
            return m_default >= 0 ? &m_members[m_default] : nullptr;
        if (id >= 1 && id <= m_members.size() && m_members[id - 1].id == id)
            return &m_members[id - 1];
        for (const Member &m : m_members)
            if (m.id == id)
                return &m;
        return nullptr;
    }

    QString m_className;
    QList<Member> m_members;
    int m_default = -1;
    std::function<std::unique_ptr<Enumerator>(T &)> m_newEnum;
};

} // namespace automation
