#pragma once

// The executable form of VBScript code and the state it runs against. The compiler turns
// the syntax tree into a tree of nodes whose names are already resolved: local variables
// to frame vars, globals to fixed addresses, procedures to their compiled bodies. Nothing
// looks a name up while it runs except late-bound calls of objects.

#include "platform/automation/AutomationError.h"
#include "platform/automation/DispatchObject.h"
#include "platform/automation/Variant.h"
#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptLibrary.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace script {

using automation::AutomationError;
using automation::ObjectRef;
using automation::Variant;

class ScriptRuntime;
class ScriptEngine;
class ScriptObject;
class StmtNode;
struct Procedure;
struct ScriptClass;

// One running procedure (or the top level of a code unit).
struct Frame {
    ScriptRuntime *rt = nullptr;
    Variant **vars = nullptr;     // every variable of the procedure, by reference
    ScriptObject *me = nullptr;    // the object of a class procedure
    const StmtNode *current = nullptr;
    bool resumeNext = false;
};

enum class Flow : std::uint8_t { Normal, ExitDo, ExitFor, ExitProc };

class ExprNode
{
public:
    explicit ExprNode(SourcePos p) : pos(p) {}
    virtual ~ExprNode() = default;
    virtual Variant eval(Frame &f) = 0;
    // The value written straight into dst (a variable): numbers are built in place there
    // instead of being moved through a temporary.
    virtual void evalInto(Frame &f, Variant &dst) { dst = eval(f); }
    // The variable this expression names (by-reference arguments, in-place updates).
    virtual Variant *address(Frame &) { return nullptr; }
    // Assignment to the expression (Let, or Set when isSet); 501 where nothing can be assigned.
    virtual void assign(Frame &f, Variant value, bool isSet);
    // Where an array element passed by reference goes back after the call.
    struct ElementPlace {
        Variant *array = nullptr;   // the variable holding the array; null: nothing goes back
        std::int32_t index[8];
        int count = 0;
    };
    // The value for a by-reference parameter when the expression names no variable. An
    // array element fills place and is assigned back after the call; the result of a call
    // (an object's default member too) is not.
    virtual Variant evalForRef(Frame &f, ElementPlace &) { return eval(f); }
    // Evaluating it runs no script code (so an in-place append cannot be observed).
    virtual bool isPure() const { return false; }
    // The value as a piece of text for an append, without making a string of it where it is
    // part of one: text points into holder, which keeps it alive. false when the value is no
    // string; the value is then in holder.
    virtual bool textPiece(Frame &f, Variant &holder, QStringView &text);
    // The value without a copy where it is stored anyway (a local variable, a global, a
    // literal); otherwise evaluated into tmp. Valid until script code runs again.
    const Variant &value(Frame &f, Variant &tmp);
    SourcePos pos;
    int localSlot = -1;            // set by local-variable nodes
    const Variant *fixed = nullptr; // set by global-variable and literal nodes
    // The value stays where it is stored while a call of its member runs: a named object,
    // or a local variable that no other procedure can assign to (not a by-reference parameter).
    bool heldInPlace = false;
};
using ExprNodeP = std::unique_ptr<ExprNode>;

// Variants on the stack for a call's arguments or locals; only the ones used are made.
template<int N>
class VariantBuffer
{
public:
    explicit VariantBuffer(int n) : m_count(n)
    {
        if (n > N) {
            m_heap.reset(new Variant[n]);
            m_data = m_heap.get();
        } else {
            m_data = reinterpret_cast<Variant *>(m_inline);
            for (int i = 0; i < n; ++i) new (&m_data[i]) Variant();
        }
    }
    ~VariantBuffer()
    {
        if (!m_heap)
            for (int i = 0; i < m_count; ++i) m_data[i].~Variant();
    }
    VariantBuffer(const VariantBuffer &) = delete;
    VariantBuffer &operator=(const VariantBuffer &) = delete;
    Variant &operator[](int i) { return m_data[i]; }
    Variant *data() { return m_data; }

private:
    alignas(Variant) unsigned char m_inline[N * sizeof(Variant)];
    std::unique_ptr<Variant[]> m_heap;
    Variant *m_data;
    int m_count;
};

class StmtNode
{
public:
    StmtNode(SourcePos p, int u) : pos(p), unit(u) {}
    virtual ~StmtNode() = default;
    virtual Flow exec(Frame &f) = 0;
    SourcePos pos;
    int unit = 0;
};
using StmtNodeP = std::unique_ptr<StmtNode>;
using NodeBlock = std::vector<StmtNodeP>;

// Raised by a failing statement: an automation error with the place it happened.
class ScriptRuntimeError : public AutomationError
{
public:
    ScriptRuntimeError(const AutomationError &e, SourcePos p, int u)
        : AutomationError(e.number(), e.description(), e.source()), pos(p), unit(u) {}
    SourcePos pos;
    int unit = 0;
};

// Thrown when a script is stopped from outside; On Error Resume Next does not catch it.
struct ScriptInterrupted {
    bool timedOut = false;
};

struct Procedure {
    ProcKind kind = ProcKind::Sub;
    QString name;
    bool isPublic = true;
    int unit = 0;
    SourcePos pos;
    std::vector<bool> byRef;           // per parameter
    int slotCount = 1;                 // slot 0: result; 1..n: parameters; then locals
    NodeBlock body;
    ScriptClass *owner = nullptr;

    int argumentCount() const { return int(byRef.size()); }
    bool returnsValue() const { return kind == ProcKind::Function || kind == ProcKind::PropertyGet; }
};

struct ScriptClass {
    QString name;
    struct Field {
        QString name;
        bool isPublic = true;
        bool isArray = false;
        std::vector<std::int32_t> bounds;
    };
    struct Member {
        QString name;
        int field = -1;
        Procedure *method = nullptr;   // Sub or Function
        Procedure *get = nullptr, *let = nullptr, *set = nullptr;
        bool isPublic = true;
    };
    std::vector<Field> fields;
    std::vector<Member> members;
    QHash<QString, int> memberIndex;   // lower-case name -> members
    int defaultMember = -1;
    Procedure *initialize = nullptr, *terminate = nullptr;
    std::vector<std::unique_ptr<Procedure>> procedures;
};

// A global name and what it stands for.
struct GlobalEntry {
    enum Kind { Variable, Constant, Procedure, Class, NamedObject } kind = Variable;
    Variant *slot = nullptr;
    script::Procedure *procedure = nullptr;
    ScriptClass *cls = nullptr;
};

struct NamedObject {
    QString name;
    Variant *slot = nullptr;
    bool membersAsGlobals = false;
};

// The global state of one engine: variables, procedures, classes, named objects, the
// library, the Err object and the stop flag.
class ScriptRuntime
{
public:
    explicit ScriptRuntime(const ScriptLibrary &library);
    ~ScriptRuntime();

    Variant *newGlobal();
    const GlobalEntry *findGlobal(const QString &lower) const;
    // The named object whose members include this name, or null.
    const NamedObject *findGlobalMember(const QString &lower) const;

    // Runs a procedure. args point to the caller's variables (by-reference parameters
    // write through them) or to temporaries.
    Variant call(const Procedure &p, ScriptObject *me, Variant *const *args, int argc);
    ObjectRef newObject(ScriptClass &cls);

    // Err
    void setError(const AutomationError &e);
    void clearError();
    int errorNumber() const { return m_errNumber; }
    QString errorDescription() const { return m_errDescription; }
    QString errorSource() const { return m_errSource; }
    void setErrorFields(int number, const QString &description, const QString &source);
    // The help file and context: set by Err.Raise (or by assignment), cleared by any other error.
    QString errorHelpFile() const { return m_errHelpFile; }
    std::int32_t errorHelpContext() const { return m_errHelpContext; }
    void setErrorHelp(const QString &file, std::int32_t context, bool forRaise);

    // Interruption: checked at every loop pass and call.
    inline void poll()
    {
        if (m_stop.load(std::memory_order_relaxed) || (m_hasDeadline && --m_pollCountdown <= 0))
            pollSlow();
    }
    void pollSlow();
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    void setDeadline(qint64 msecsSinceEpoch);   // 0: none
    void clearStop();

    // Orphans every live object (its class goes with the code): they then do nothing.
    void detachObjects();
    void registerObject(ScriptObject *o) { m_objects.insert(o); }
    void unregisterObject(ScriptObject *o) { m_objects.remove(o); }

    const ScriptLibrary &library;
    ScriptEngine *engine = nullptr;
    std::deque<Variant> globals;
    QHash<QString, GlobalEntry> globalNames;
    std::vector<std::unique_ptr<Procedure>> procedures;      // owned; the listing uses order
    std::vector<Procedure *> procedureOrder;
    std::vector<std::unique_ptr<ScriptClass>> classes;
    std::vector<NamedObject> namedObjects;
    std::vector<std::unique_ptr<Procedure>> units;           // top-level code kept alive
    std::vector<QStringList> unitLines;                      // source lines for messages
    ObjectRef errObject;
    int depth = 0;
    // Counts runtimes that ended (their classes with them): see MemberCache.
    static std::atomic<std::uint32_t> classEpoch;

private:
    std::atomic<bool> m_stop{false};
    bool m_hasDeadline = false;
    qint64 m_deadline = 0;
    int m_pollCountdown = 0;
    int m_errNumber = 0;
    QString m_errDescription, m_errSource, m_errHelpFile;
    std::int32_t m_errHelpContext = 0;
    bool m_helpFromRaise = false;   // the error being set is the raise that gave the help fields
    QSet<ScriptObject *> m_objects;
};

inline bool ExprNode::textPiece(Frame &f, Variant &holder, QStringView &text)
{
    evalInto(f, holder);
    if (!holder.isString()) return false;
    text = holder.stringValue();
    return true;
}

inline const Variant &ExprNode::value(Frame &f, Variant &tmp)
{
    if (localSlot >= 0) return *f.vars[localSlot];
    if (fixed) return *fixed;
    evalInto(f, tmp);
    return tmp;
}

// Runs a block, catching errors per statement while On Error Resume Next is in force.
inline Flow execBlock(const NodeBlock &block, Frame &f)
{
    for (const StmtNodeP &s : block) {
        f.current = s.get();
        Flow fl;
        if (!f.resumeNext) {
            fl = s->exec(f);
        } else {
            try {
                fl = s->exec(f);
            } catch (const AutomationError &e) {
                f.rt->setError(e);
                fl = Flow::Normal;
            }
        }
        if (fl != Flow::Normal) return fl;
    }
    return Flow::Normal;
}

// Condition of If, Do, While: Null counts as False.
bool isTrue(const Variant &v);

// The identifier a call site found for its member name, with the member set it holds for
// (DispatchObject::memberSet). Script classes end with their runtime: an entry made before
// any runtime ended is looked up again (classEpoch).
struct MemberCache {
    const void *set = nullptr;
    std::uint32_t epoch = 0;
    automation::DispId id = automation::DispIdUnknown;
};

// Calls a member of an object value: 424 when it is no object, 91 for Nothing, 438 when
// the object lacks the member. name empty: the default member. With a cache, the name is
// looked up once for each kind of object the call site meets in turn. objectHeld: the
// caller guarantees that object keeps its reference until the call returns; otherwise the
// call takes one of its own (the member may run code that assigns to the variable).
Variant invokeMember(const Variant &object, const QString &name, int flags, automation::Arguments args,
                     MemberCache *cache = nullptr, bool objectHeld = false);

} // namespace script
