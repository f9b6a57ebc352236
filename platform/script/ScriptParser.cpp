/*
 * Turns script source into a tree of classes, procedures, statements and expressions by recursive
 * descent over a list of tokens made up front. Control runs from the top level through blocks and
 * statements down a ladder of expression methods, one per precedence level, and all of them move
 * the same cursor, m_index. Flags and counters for the enclosing class, procedure, loops and
 * single-line If decide where a statement may end and which Exit is allowed. The first error
 * throws, which abandons the parser, so that state is not restored on failure. Most statement
 * methods stop at the end of the statement and leave the check for a separator to their caller.
 */
#include "platform/script/ScriptParser.h"

#include "platform/script/ScriptError.h"

#include <QSet>

#include <cstring>

namespace script {

namespace {

// Words that end a block when they open a statement.
bool isBlockEnd(const Token &t)
{
    // A string literal with the text "end" is not an identifier token, so it does not close a
    // block. For "end" the word after it is not looked at here; the method that opened the block
    // checks it.
    if (t.kind != TokenKind::Identifier) return false;
    return t.lower == u"end" || t.lower == u"else" || t.lower == u"elseif" || t.lower == u"next"
        || t.lower == u"loop" || t.lower == u"wend" || t.lower == u"case";
}

} // namespace

// Having all tokens in memory is what lets parseAssignOrCall set m_index back and read a statement
// a second time.
ScriptParser::ScriptParser(const QString &source) : m_tokens(ScriptLexer::tokenize(source)) {}

// Nesting deeper than this is refused rather than run out of stack while compiling or running.
constexpr int MaxNesting = 400;

ScriptParser::DepthGuard::DepthGuard(ScriptParser &p) : parser(p)
{
    // A constructor that throws gets no destructor call, so the count is taken back by hand before
    // fail. With 400 levels open, the next guard raises the count to 401, restores 400 and throws.
    if (++parser.m_depth > MaxNesting) {
        --parser.m_depth;
        parser.fail(28);
    }
}

// Chains such as "a.b.c" or "1 + 2 + 3" are read in a loop, without recursion, yet each link makes
// the tree one level deeper for whoever walks it later. So links count against the same limit as
// real nesting, and the guard remembers how many it added.
void ScriptParser::ChainGuard::link()
{
    if (parser.m_depth + 1 > MaxNesting) parser.fail(28);
    ++parser.m_depth;
    ++links;
}

Program ScriptParser::parseProgram(const QString &source)
{
    ScriptParser p(source);
    Program prog;
    p.parseTopLevel(prog);
    // A procedure defined twice: the last definition is the one.
    QSet<QString> defined;
    // Walking backwards meets the last definition of a name first and drops the earlier ones. The
    // result is then reversed to restore source order: f, g, f is collected as f, g and stored as
    // g, f, with the second f kept. Names compare in lower case.
    std::vector<ProcDeclP> last;
    for (auto it = prog.procs.rbegin(); it != prog.procs.rend(); ++it)
        if (!defined.contains((*it)->lower)) {
            defined.insert((*it)->lower);
            last.push_back(std::move(*it));
        }
    prog.procs.assign(std::make_move_iterator(last.rbegin()), std::make_move_iterator(last.rend()));
    return prog;
}

ExprP ScriptParser::parseExpression(const QString &source)
{
    ScriptParser p(source);
    p.skipSeparators();
    ExprP e = p.parseExpr();
    p.skipSeparators();
    // Blank lines and colons around the expression are allowed, but a leftover token is an error,
    // so "1 2" is refused instead of being read as 1.
    if (p.peek().kind != TokenKind::End) p.fail(1025);
    return e;
}

const Token &ScriptParser::peek(int ahead) const
{
    // Looking past the end gives the last token again, so callers may look ahead without a bounds
    // check. The subtraction relies on the list holding at least one token.
    const size_t i = std::min(m_index + size_t(ahead), m_tokens.size() - 1);
    return m_tokens[i];
}

const Token &ScriptParser::next()
{
    const Token &t = m_tokens[m_index];
    // The cursor stays on the last token, so repeated calls at the end keep returning it and never
    // run off the list.
    if (m_index + 1 < m_tokens.size()) ++m_index;
    return t;
}

bool ScriptParser::isToken(TokenKind kind, const char *text, int ahead) const
{
    const Token &t = peek(ahead);
    // Keywords arrive as identifier tokens and are compared in lower case, so the text passed in
    // must be lower case too. Symbols are compared whole, so "<" does not match a "<>" token.
    return t.kind == kind && (kind == TokenKind::Identifier ? t.lower : t.text) == QLatin1String(text);
}

bool ScriptParser::acceptToken(TokenKind kind, const char *text)
{
    if (!isToken(kind, text, 0)) return false;
    next();
    return true;
}

bool ScriptParser::isKeyword(const char *kw, int ahead) const { return isToken(TokenKind::Identifier, kw, ahead); }
bool ScriptParser::acceptKeyword(const char *kw) { return acceptToken(TokenKind::Identifier, kw); }
bool ScriptParser::isSymbol(const char *s, int ahead) const { return isToken(TokenKind::Symbol, s, ahead); }
bool ScriptParser::acceptSymbol(const char *s) { return acceptToken(TokenKind::Symbol, s); }

void ScriptParser::expectKeyword(const char *kw, int error)
{
    if (!acceptKeyword(kw)) fail(error);
}

void ScriptParser::expectSymbol(const char *s, int error)
{
    if (!acceptSymbol(s)) fail(error);
}

bool ScriptParser::atStatementEnd() const
{
    const TokenKind k = peek().kind;
    if (k == TokenKind::NewLine || k == TokenKind::Colon || k == TokenKind::End) return true;
    // "If a Then x = 1 Else x = 2 End If" and "x = 1 End Sub": the closing words end a statement.
    if (m_lineIf > 0 && (isKeyword("else") || (isKeyword("end") && isKeyword("if", 1)))) return true;
    // From here on "end" counts only together with the word after it, and only inside the
    // construct that word can close.
    if (!isKeyword("end")) return false;
    // "Public x End Class" and "... End Function End Class" too.
    if (m_inClass && isKeyword("class", 1)) return true;
    // Any of the three closers ends the statement here; parseProcedure reports one that does not
    // match its header.
    return m_inProc && (isKeyword("sub", 1) || isKeyword("function", 1) || isKeyword("property", 1));
}

bool ScriptParser::isProcedureStart(int ahead) const
{
    // "property" alone is not enough: it must be followed by Get, Let or Set, so "property = 1" is
    // still an assignment to a variable of that name.
    return isKeyword("sub", ahead) || isKeyword("function", ahead)
        || (isKeyword("property", ahead)
            && (isKeyword("get", ahead + 1) || isKeyword("let", ahead + 1) || isKeyword("set", ahead + 1)));
}

void ScriptParser::expectStatementEnd()
{
    if (!atStatementEnd()) fail(1025);
}

void ScriptParser::skipSeparators()
{
    while (peek().kind == TokenKind::NewLine || peek().kind == TokenKind::Colon) next();
}

void ScriptParser::fail(int number) const
{
    // The error points at the current token, so call this before consuming the offending one. Once
    // the cursor has moved on, use failAt with a saved position.
    failAt(number, peek().pos);
}

void ScriptParser::failAt(int number, SourcePos pos) const
{
    throw ScriptException{number, scriptErrorDescription(number), {}, pos.line, pos.column};
}

QString ScriptParser::expectName(QString *lower)
{
    if (peek().kind != TokenKind::Identifier) fail(1010);
    const Token &t = next();
    // The lower-case form is the key for comparing names; the returned text keeps the spelling of
    // the source.
    if (lower) *lower = t.lower;
    return t.text;
}

// ---- program structure ---------------------------------------------------------------

void ScriptParser::parseTopLevel(Program &prog)
{
    // parseBlock uses this pointer to add procedures it finds inside top-level blocks, so prog has
    // to stay in place during the parse.
    m_program = &prog;
    for (;;) {
        skipSeparators();
        if (peek().kind == TokenKind::End) return;
        // Taken before Public or Private is consumed, so the statement's position is that of its
        // first word.
        const SourcePos pos = peek().pos;
        if (isKeyword("option")) {
            next();
            expectKeyword("explicit", 1002);
            prog.optionExplicit = true;
            expectStatementEnd();
            continue;
        }
        if (isKeyword("class")) {
            prog.classes.push_back(parseClass());
            continue;
        }
        bool isPublic = true, scoped = false, isDefault = false;
        if (isKeyword("public") || isKeyword("private")) {
            isPublic = isKeyword("public");
            scoped = true;
            next();
            // "default" is a modifier only when a procedure header follows; in "Public default" it
            // is the name of a variable.
            if (isKeyword("default") && isProcedureStart(1)) {
                if (!isPublic) fail(1057);
                next();
                isDefault = true;
            }
        }
        if (isProcedureStart(0)) {
            // Only a class can have a default member.
            if (isDefault) failAt(1052, pos);
            prog.procs.push_back(parseProcedure(isPublic, false, false));
            continue;
        }
        if (scoped) {
            if (isDefault) fail(1024);
            if (acceptKeyword("const")) {
                // The modifier has been consumed, so the visibility goes in as an argument. A
                // Const without a modifier comes through parseSimpleStatement and is public.
                prog.statements.push_back(parseConst(pos, isPublic));
                continue;
            }
            StmtP s = parseDim(pos, StmtKind::Dim);
            s->isPublic = isPublic;
            prog.statements.push_back(std::move(s));
            continue;
        }
        prog.statements.push_back(parseStatement());
    }
}

ClassDeclP ScriptParser::parseClass()
{
    auto cls = std::make_unique<ClassDecl>();
    cls->pos = peek().pos;
    next(); // Class
    cls->name = expectName(&cls->lower);
    expectStatementEnd();
    bool haveDefault = false;
    // Lets atStatementEnd accept "End Class" on the same line as the last member.
    m_inClass = true;
    for (;;) {
        skipSeparators();
        if (isKeyword("end")) {
            next();
            expectKeyword("class", 1047);
            // Cleared before the check that follows, so that a second "End Class" does not pass as
            // the end of this statement.
            m_inClass = false;
            expectStatementEnd();
            return cls;
        }
        // Without this test, source that stops inside the class would be reported as a bad
        // declaration instead of a missing end.
        if (peek().kind == TokenKind::End) fail(1014);
        bool isPublic = true, scoped = false, isDefault = false;
        if (isKeyword("public") || isKeyword("private")) {
            isPublic = isKeyword("public");
            scoped = true;
            next();
            if (isKeyword("default") && isProcedureStart(1)) {
                if (!isPublic) fail(1057);
                next();
                isDefault = true;
            }
        }
        if (isProcedureStart(0)) {
            if (isDefault && haveDefault) fail(1052);
            auto proc = parseProcedure(isPublic, isDefault, true);
            // The kind is known only after the header has been parsed, so the test comes late and
            // uses the position saved in the procedure.
            if (isDefault && (proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet))
                failAt(1058, proc->pos);
            haveDefault = haveDefault || isDefault;
            cls->procs.push_back(std::move(proc));
            continue;
        }
        if (isDefault) fail(1058);
        // A field needs either a visibility word or Dim. After Public or Private, Dim is optional,
        // and without either nothing but a procedure may stand here.
        if (!scoped && !acceptKeyword("dim")) fail(1024);
        if (scoped) acceptKeyword("dim");
        std::vector<DimItem> items;
        parseDimItems(items, true);
        expectStatementEnd();
        // The two lists run in parallel: entry i of fieldPublic belongs to entry i of fields.
        // "Private a, b" adds two fields and two false values.
        for (auto &it : items) {
            cls->fields.push_back(std::move(it));
            cls->fieldPublic.push_back(isPublic);
        }
    }
}

ProcDeclP ScriptParser::parseProcedure(bool isPublic, bool isDefault, bool inClass)
{
    auto proc = std::make_unique<ProcDecl>();
    proc->pos = peek().pos;
    proc->isPublic = isPublic;
    proc->isDefault = isDefault;
    // The closing word and its error number are chosen with the header and checked after the body,
    // so "Sub ... End Function" fails at the word that does not match.
    const char *endWord = "sub";
    int endError = 1016;
    if (acceptKeyword("sub")) {
        proc->kind = ProcKind::Sub;
    } else if (acceptKeyword("function")) {
        proc->kind = ProcKind::Function;
        endWord = "function";
        endError = 1015;
    } else {
        next(); // Property
        // A property needs an object to belong to, so it is refused outside a class.
        if (!inClass) failAt(1048, proc->pos);
        endWord = "property";
        endError = 1050;
        if (acceptKeyword("get")) proc->kind = ProcKind::PropertyGet;
        else if (acceptKeyword("let")) proc->kind = ProcKind::PropertyLet;
        else if (acceptKeyword("set")) proc->kind = ProcKind::PropertySet;
        else fail(1049);
    }
    proc->name = expectName(&proc->lower);
    // The parameter list is optional, and "Sub S" gives the same result as "Sub S()".
    if (acceptSymbol("(")) {
        if (!acceptSymbol(")")) {
            for (;;) {
                Param p;
                // ByVal clears byRef. Writing ByRef changes nothing compared with no modifier and
                // is just skipped.
                if (acceptKeyword("byval")) p.byRef = false;
                else acceptKeyword("byref");
                p.name = expectName(&p.lower);
                if (acceptSymbol("(")) { expectSymbol(")", 1006); p.isArray = true; }
                // Lower-case comparison makes "a, A" a duplicate.
                for (const Param &q : proc->params)
                    if (q.lower == p.lower) fail(1041);
                proc->params.push_back(std::move(p));
                if (acceptSymbol(")")) break;
                expectSymbol(",", 1006);
            }
        }
    }
    // The object's life cycle calls the handler by itself and has nothing to pass:
    // ScriptObject::lastReleased runs the terminate procedure with zero arguments.
    if ((proc->lower == u"class_initialize" || proc->lower == u"class_terminate") && inClass
        && !proc->params.empty())
        failAt(1053, proc->pos);
    // Let and Set need a parameter to receive the assigned value, which ScriptObject::putMember
    // passes last, after any subscripts.
    if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) && proc->params.empty())
        failAt(1054, proc->pos);
    // The body may start on the header's line: "Sub S() x = 1 End Sub". A type after the
    // header ("Function F() As Integer") is not the language's.
    if (isKeyword("as")) fail(1025);
    // A procedure can be written inside a top-level loop. Its loop counters start at zero so that
    // "Exit For" in the body cannot refer to the loop around the procedure, and the old values
    // come back afterwards for the rest of that loop.
    const bool wasInProc = m_inProc;
    const ProcKind wasKind = m_procKind;
    const int loops = m_loopDepth, fors = m_forDepth;
    m_inProc = true;
    m_procKind = proc->kind;
    m_loopDepth = m_forDepth = 0;
    proc->body = parseBlock();
    m_inProc = wasInProc;
    m_procKind = wasKind;
    m_loopDepth = loops;
    m_forDepth = fors;
    // parseBlock stops at any closing word, also a stray Next or Loop, so both words of the closer
    // have to be checked here.
    expectKeyword("end", 1014);
    expectKeyword(endWord, endError);
    expectStatementEnd();
    return proc;
}

bool ScriptParser::atBlockEnd() const
{
    // The end of the source also stops a block. The caller then finds its closing word missing and
    // reports that.
    return peek().kind == TokenKind::End || isBlockEnd(peek());
}

Block ScriptParser::parseBlock()
{
    Block block;
    for (;;) {
        skipSeparators();
        if (atBlockEnd()) return block;
        // A procedure written inside a block of the top level is defined whatever the block does.
        const bool scoped = isKeyword("public") || isKeyword("private");
        // parseProcedure sets m_inProc, so a procedure inside another procedure does not get in
        // here and fails with 1024 below.
        if (m_program && !m_inProc && isProcedureStart(scoped ? 1 : 0)) {
            // Read before the modifier is consumed; a procedure with no modifier is public.
            const bool isPublic = !isKeyword("private");
            if (scoped) next();
            m_program->procs.push_back(parseProcedure(isPublic, false, false));
            continue;
        }
        if (isProcedureStart(0) || isKeyword("class") || scoped) fail(1024);
        block.push_back(parseStatement());
    }
}

// ---- statements ----------------------------------------------------------------------

StmtP ScriptParser::parseStatement()
{
    // Each nested block passes through here, so this guard limits how deep blocks can go.
    const DepthGuard guard(*this);
    const SourcePos pos = peek().pos;
    StmtP s;
    // parseIf returns directly because its single-line and block forms end differently; it sets
    // endLine and deals with its own ending.
    if (isKeyword("if")) { next(); return parseIf(pos); }
    if (isKeyword("select")) { next(); s = parseSelect(pos); }
    else if (isKeyword("for")) { next(); s = parseFor(pos); }
    else if (isKeyword("do")) { next(); s = parseDo(pos); }
    else if (isKeyword("while")) {
        next();
        // m_loopDepth is not raised for While, so "Exit Do" in its body is accepted only when a Do
        // loop encloses it.
        s = std::make_unique<Stmt>(StmtKind::WhileWend, pos);
        s->value = parseExpr();
        expectStatementEnd();
        s->body = parseBlock();
        expectKeyword("wend", 1018);
    } else if (isKeyword("with")) {
        next();
        s = std::make_unique<Stmt>(StmtKind::With, pos);
        s->value = parseExpr();
        expectStatementEnd();
        s->body = parseBlock();
        expectKeyword("end", 1014);
        expectKeyword("with", 1029);
    } else {
        s = parseSimpleStatement();
    }
    // The cursor is just past the last word, so this is the line of the closing keyword for a
    // block and not that of its first line.
    s->endLine = peek().pos.line;
    expectStatementEnd();
    return s;
}

StmtP ScriptParser::parseSimpleStatement()
{
    const SourcePos pos = peek().pos;
    // A leading point is allowed because ".Name = 1" inside With starts a statement without a
    // name.
    if (peek().kind != TokenKind::Identifier && !isSymbol(".")) fail(1024);
    if (acceptKeyword("dim")) return parseDim(pos, StmtKind::Dim);
    if (acceptKeyword("redim")) return parseDim(pos, StmtKind::ReDim);
    if (acceptKeyword("const")) return parseConst(pos, true);
    if (acceptKeyword("erase")) {
        auto s = std::make_unique<Stmt>(StmtKind::Erase, pos);
        DimItem it;
        it.pos = peek().pos;
        it.name = expectName(&it.lower);
        // Erase takes one plain name, stored as an item without bounds.
        s->items.push_back(std::move(it));
        return s;
    }
    if (acceptKeyword("set")) {
        auto s = std::make_unique<Stmt>(StmtKind::SetAssign, pos);
        // The target is read as a name chain, not with parseExpr, which would take the "=" as a
        // comparison and swallow the value as well.
        s->target = parsePostfix(parsePrimary());
        // Call covers array elements too, since "a(1)" and a function call look the same to the
        // parser.
        if (s->target->kind != ExprKind::Name && s->target->kind != ExprKind::Member
            && s->target->kind != ExprKind::Call)
            failAt(1010, s->target->pos);
        expectSymbol("=", 1011);
        s->value = parseExpr();
        return s;
    }
    if (acceptKeyword("exit")) {
        auto s = std::make_unique<Stmt>(StmtKind::Exit, pos);
        // The counters cover loops of the current procedure only, so an Exit with no matching loop
        // around it is refused here, at the position of the word Exit.
        if (acceptKeyword("do")) { s->exitKind = ExitKind::Do; if (!m_loopDepth) failAt(1039, pos); }
        else if (acceptKeyword("for")) { s->exitKind = ExitKind::For; if (!m_forDepth) failAt(1039, pos); }
        else if (acceptKeyword("function")) {
            s->exitKind = ExitKind::Function;
            if (!m_inProc || m_procKind != ProcKind::Function) failAt(1039, pos);
        } else if (acceptKeyword("sub")) {
            s->exitKind = ExitKind::Sub;
            if (!m_inProc || m_procKind != ProcKind::Sub) failAt(1039, pos);
        } else if (acceptKeyword("property")) {
            s->exitKind = ExitKind::Property;
            // Being neither Sub nor Function leaves Get, Let and Set, and all three use the same
            // "Exit Property".
            if (!m_inProc || m_procKind == ProcKind::Sub || m_procKind == ProcKind::Function) failAt(1039, pos);
        } else {
            fail(1039);
        }
        return s;
    }
    if (acceptKeyword("on")) {
        expectKeyword("error", 1002);
        if (acceptKeyword("resume")) {
            expectKeyword("next", 1002);
            return std::make_unique<Stmt>(StmtKind::OnErrorResumeNext, pos);
        }
        expectKeyword("goto", 1002);
        // Only the literal 0 is accepted; a label or another number is an error.
        if (peek().kind != TokenKind::Integer || peek().intValue != 0) fail(1002);
        next();
        return std::make_unique<Stmt>(StmtKind::OnErrorGoto0, pos);
    }
    if (acceptKeyword("call")) {
        auto s = std::make_unique<Stmt>(StmtKind::CallStmt, pos);
        ExprP target = parsePostfix(parsePrimary());
        if (target->kind == ExprKind::Call) {
            // "Call Foo" and "Call Foo(1)" both end up as a Call node, the first with an empty
            // argument list, so later stages handle a single shape.
            s->target = std::move(target);
        } else if (target->kind == ExprKind::Name || target->kind == ExprKind::Member) {
            auto call = std::make_unique<Expr>(ExprKind::Call, target->pos);
            call->left = std::move(target);
            s->target = std::move(call);
        } else {
            failAt(1010, target->pos);
        }
        return s;
    }
    if (isKeyword("stop")) {
        // Stop breaks into a debugger; there is none, so it does nothing.
        next();
        if (!atStatementEnd()) fail(1025);
        return std::make_unique<Stmt>(StmtKind::Stop, pos);
    }
    // Words that cannot start a statement are caught here to give them their own error numbers.
    // Left to parsePrimary, they would all fail with 1023.
    if (isKeyword("option") || isKeyword("class")) fail(1024);
    if (isKeyword("loop")) fail(1038);
    if (isKeyword("next")) fail(1055);
    return parseAssignOrCall(pos);
}

StmtP ScriptParser::parseAssignOrCall(SourcePos pos)
{
    // A statement opening with a name chain is an assignment ("a(1).b = x") or a call
    // without "Call": "Foo 1, 2", "obj.Method", "Foo (x)" (one argument, by value).
    const size_t start = m_index;
    ExprP chain = parsePostfix(parsePrimary());
    // This refuses chains that name nothing to assign or call, such as a lone "Me" or "True";
    // "Me.x" passes as a member.
    if (chain->kind != ExprKind::Name && chain->kind != ExprKind::Member && chain->kind != ExprKind::Call)
        failAt(1024, pos);
    if (acceptSymbol("=")) {
        auto s = std::make_unique<Stmt>(StmtKind::Assign, pos);
        // Only a bare name counts, so "obj.Mid(1, 2) = x" remains an ordinary assignment.
        if (chain->kind == ExprKind::Call && chain->left && chain->left->kind == ExprKind::Name
            && chain->left->lower == u"mid" && (chain->args.size() == 2 || chain->args.size() == 3) && chain->args[0]) {
            // The Mid statement: "Mid(v, start[, length]) = text" assigns v the text with
            // the characters replaced (the runtime library's "mid statement" builtin).
            const size_t after = m_index;
            // The first argument is needed twice, as the target and as an argument, and a node has
            // one owner, so its tokens are parsed again. The name and "(" take two tokens, hence
            // start + 2.
            m_index = start + 2;   // the first argument again, as the target
            s->target = parsePostfix(parsePrimary());
            m_index = after;
            chain->left->lower = QStringLiteral("mid statement");
            // The null fills the place of the missing length, so the builtin gets four arguments
            // in either form: Mid(s, 2) = "x" passes s, 2, null and "x".
            if (chain->args.size() == 2) chain->args.push_back(nullptr);
            chain->args.push_back(parseExpr());
            s->value = std::move(chain);
            return s;
        }
        s->target = std::move(chain);
        s->value = parseExpr();
        return s;
    }
    auto s = std::make_unique<Stmt>(StmtKind::CallStmt, pos);
    if (atStatementEnd()) {
        // Several arguments in parentheses need Call: "Foo(1, 2)" on its own is refused, while
        // "Foo 1, 2" goes on to the argument loop further down.
        if (chain->kind == ExprKind::Call && chain->args.size() > 1)
            failAt(1044, pos);
        if (chain->kind == ExprKind::Call && chain->args.size() == 1 && chain->args[0]) {
            // "Foo (x)": the parentheses belong to the argument, which goes by value.
            auto paren = std::make_unique<Expr>(ExprKind::Paren, chain->args[0]->pos);
            paren->left = std::move(chain->args[0]);
            chain->args[0] = std::move(paren);
        }
        // A bare "Foo" or "obj.Method" is wrapped in a Call without arguments, so the target of
        // the statement is a Call node.
        if (chain->kind != ExprKind::Call) {
            auto call = std::make_unique<Expr>(ExprKind::Call, chain->pos);
            call->left = std::move(chain);
            chain = std::move(call);
        }
        s->target = std::move(chain);
        return s;
    }
    // Arguments follow. Re-read the chain without its last parenthesised group when that
    // group starts the first argument ("Foo (1) + 2, 3").
    // parsePostfix consumed every group; walk back until the remaining tokens start the arguments.
    m_index = start;
    ExprP callee = parsePrimary();
    ChainGuard links(*this);
    for (;;) {
        const size_t before = m_index;
        if (isSymbol(".") && !peek().spaceBefore) {
            links.link();
            next();
            callee = parseMemberName(std::move(callee));
            continue;
        }
        if (isSymbol("(")) {
            // Is this group followed by more of the chain, or by the end of the statement?
            links.link();
            next();
            std::vector<ExprP> args;
            parseArguments(args, ")");
            // A group belongs to the callee only if more of the chain or the statement's end
            // follows. In "a(1).b 2" the point keeps "(1)" with a, and 2 is the argument.
            if (isSymbol(".") || isSymbol("(") || atStatementEnd()) {
                auto c = std::make_unique<Expr>(ExprKind::Call, callee->pos);
                c->left = std::move(callee);
                c->args = std::move(args);
                c->hasParens = true;
                callee = std::move(c);
                continue;
            }
            // The group starts the first argument, so the cursor goes back to its "(" and
            // parseExpr reads "(1) + 2" as a whole.
            m_index = before;
        }
        break;
    }
    auto call = std::make_unique<Expr>(ExprKind::Call, callee->pos);
    call->left = std::move(callee);
    for (;;) {
        // A comma where an argument should start means an omitted one, stored as null: "Foo , 2"
        // gives null and 2. The comma itself is consumed further down as the separator.
        if (isSymbol(",")) {
            call->args.push_back(nullptr);
        } else {
            call->args.push_back(parseExpr());
        }
        if (atStatementEnd()) break;
        expectSymbol(",", 1025);
        // A trailing comma also leaves an omitted argument: "Foo 1," gives 1 and null.
        if (atStatementEnd()) { call->args.push_back(nullptr); break; }
    }
    s->target = std::move(call);
    return s;
}

void ScriptParser::parseDimItems(std::vector<DimItem> &items, bool allowBounds)
{
    for (;;) {
        DimItem it;
        it.pos = peek().pos;
        it.name = expectName(&it.lower);
        if (acceptSymbol("(")) {
            // Set with or without bounds: "a()" is an array with an empty bounds list, and "a(5,
            // n)" has two. Bounds are kept as expressions and are not evaluated here.
            it.isArray = true;
            if (!acceptSymbol(")")) {
                for (;;) {
                    it.bounds.push_back(parseExpr());
                    if (acceptSymbol(")")) break;
                    expectSymbol(",", 1006);
                }
                if (!allowBounds) failAt(1002, it.pos);
            }
        }
        items.push_back(std::move(it));
        if (!acceptSymbol(",")) return;
    }
}

StmtP ScriptParser::parseDim(SourcePos pos, StmtKind kind)
{
    auto s = std::make_unique<Stmt>(kind, pos);
    if (kind == StmtKind::ReDim) s->preserve = acceptKeyword("preserve");
    parseDimItems(s->items, true);
    // ReDim has to give a size, so both "ReDim a" and "ReDim a()" are refused, though Dim accepts
    // them.
    if (kind == StmtKind::ReDim)
        for (const DimItem &it : s->items)
            if (it.bounds.empty()) failAt(1006, it.pos);
    return s;
}

StmtP ScriptParser::parseConst(SourcePos pos, bool isPublic)
{
    auto s = std::make_unique<Stmt>(StmtKind::Const, pos);
    s->isPublic = isPublic;
    for (;;) {
        DimItem it;
        it.pos = peek().pos;
        it.name = expectName(&it.lower);
        expectSymbol("=", 1011);
        // The constant's value is stored as the only entry of bounds; code that reads a Const
        // statement finds it there.
        it.bounds.push_back(parseExpr());
        s->items.push_back(std::move(it));
        if (!acceptSymbol(",")) break;
    }
    return s;
}

StmtP ScriptParser::parseIf(SourcePos pos)
{
    auto s = std::make_unique<Stmt>(StmtKind::If, pos);
    IfClause first;
    first.condition = parseExpr();
    expectKeyword("then", 1017);
    // The token after Then picks the form. Only a line break or the end of the source starts the
    // block form; a colon still means the single-line form.
    if (peek().kind != TokenKind::NewLine && peek().kind != TokenKind::End) {
        // Single-line form: statements separated by ":" up to the line end, with an optional Else.
        auto lineBlock = [&](Block &block) {
            for (;;) {
                while (peek().kind == TokenKind::Colon) next();
                if (peek().kind == TokenKind::NewLine || peek().kind == TokenKind::End || isKeyword("else")
                    || (isKeyword("end") && isKeyword("if", 1)))
                    return;
                const SourcePos sp = peek().pos;
                // A nested If takes the rest of the line, its Else included: in "If a Then If b
                // Then x Else y" the Else belongs to the test of b. The depth guard is needed
                // because this path goes around parseStatement.
                if (isKeyword("if")) {
                    const DepthGuard guard(*this);
                    next();
                    block.push_back(parseIf(sp));
                    return;
                }
                block.push_back(parseSimpleStatement());
                if (!atStatementEnd()) fail(1025);
            }
        };
        // While this is above zero, atStatementEnd also stops at Else and "End If". It is a
        // counter because single-line Ifs nest.
        ++m_lineIf;
        lineBlock(first.body);
        s->clauses.push_back(std::move(first));
        if (acceptKeyword("else")) {
            IfClause other;
            lineBlock(other.body);
            s->clauses.push_back(std::move(other));
        }
        --m_lineIf;
        // The single-line form may be closed with "End If" but does not have to be.
        acceptKeyword("end") && (expectKeyword("if", 1012), true);
        s->endLine = peek().pos.line;
        return s;
    }
    first.body = parseBlock();
    s->clauses.push_back(std::move(first));
    for (;;) {
        // parseBlock stops in front of ElseIf, Else and End alike, and this loop decides which one
        // it was. Statements may follow Then or Else directly, since parseBlock does not ask for a
        // separator first.
        if (acceptKeyword("elseif")) {
            IfClause c;
            c.condition = parseExpr();
            expectKeyword("then", 1017);
            c.body = parseBlock();
            s->clauses.push_back(std::move(c));
            continue;
        }
        if (acceptKeyword("else")) {
            // An Else clause has no condition, which is how it differs from the others. It must be
            // the last one, so only "End If" is accepted after it.
            IfClause c;
            c.body = parseBlock();
            s->clauses.push_back(std::move(c));
            expectKeyword("end", 1014);
            expectKeyword("if", 1012);
            break;
        }
        expectKeyword("end", 1014);
        expectKeyword("if", 1012);
        break;
    }
    s->endLine = peek().pos.line;
    expectStatementEnd();
    return s;
}

StmtP ScriptParser::parseSelect(SourcePos pos)
{
    auto s = std::make_unique<Stmt>(StmtKind::SelectCase, pos);
    expectKeyword("case", 1021);
    s->value = parseExpr();
    expectStatementEnd();
    // Blank lines may come before the first Case, and a Select without any Case is accepted.
    skipSeparators();
    while (acceptKeyword("case")) {
        CaseClause c;
        if (!acceptKeyword("else")) {
            for (;;) {
                CaseClause::Test t;
                if (acceptKeyword("is")) {
                    // The operator is consumed before it is checked, so the error uses the
                    // position of that token and not of the one after it.
                    const Token &op = next();
                    static const std::pair<const char *, BinaryOp> ops[] = {
                        {"=", BinaryOp::Eq}, {"<>", BinaryOp::Ne}, {"<", BinaryOp::Lt},
                        {">", BinaryOp::Gt}, {"<=", BinaryOp::Le}, {">=", BinaryOp::Ge}};
                    bool found = false;
                    for (const auto &[text, bop] : ops)
                        if (op.kind == TokenKind::Symbol && op.text == QLatin1String(text)) { t.op = bop; found = true; }
                    if (!found) failAt(1002, op.pos);
                    t.value = parseExpr();
                } else {
                    t.value = parseExpr();
                    // "To" is not an operator, so parseExpr stops in front of it: "1 To 5" gives
                    // value 1 and to 5.
                    if (acceptKeyword("to")) t.to = parseExpr();
                }
                c.tests.push_back(std::move(t));
                if (!acceptSymbol(",")) break;
            }
        }
        // Every other Case has at least one test by now, so an empty list marks Case Else. It ends
        // the loop, and a further Case fails at the check for "End Select".
        const bool isElse = c.tests.empty();
        c.body = parseBlock();
        s->cases.push_back(std::move(c));
        if (isElse) break;
    }
    expectKeyword("end", 1014);
    expectKeyword("select", 1022);
    return s;
}

StmtP ScriptParser::parseFor(SourcePos pos)
{
    if (acceptKeyword("each")) {
        auto s = std::make_unique<Stmt>(StmtKind::ForEach, pos);
        s->name = expectName(&s->lower);
        expectKeyword("in", 1046);
        s->value = parseExpr();
        expectStatementEnd();
        // Raised for the body alone, after the header has been read, and lowered again before Next
        // is checked.
        ++m_forDepth;
        s->body = parseBlock();
        --m_forDepth;
        expectKeyword("next", 1020);
        return s;
    }
    auto s = std::make_unique<Stmt>(StmtKind::ForNext, pos);
    s->name = expectName(&s->lower);
    expectSymbol("=", 1011);
    s->value = parseExpr();
    expectKeyword("to", 1013);
    s->limit = parseExpr();
    // The step stays null when it is left out.
    if (acceptKeyword("step")) s->step = parseExpr();
    expectStatementEnd();
    ++m_forDepth;
    s->body = parseBlock();
    --m_forDepth;
    expectKeyword("next", 1020);
    if (peek().kind == TokenKind::Identifier) {
        // The name after Next is optional, but if given it must be the loop's own variable,
        // compared in lower case.
        if (peek().lower != s->lower) fail(1040);
        next();
    }
    return s;
}

StmtP ScriptParser::parseDo(SourcePos pos)
{
    auto s = std::make_unique<Stmt>(StmtKind::DoLoop, pos);
    // The condition may stand at either end of the loop. A plain "Do ... Loop" leaves test at
    // None, and only Exit or an error ends it.
    if (acceptKeyword("while")) { s->test = LoopTest::WhileBefore; s->value = parseExpr(); }
    else if (acceptKeyword("until")) { s->test = LoopTest::UntilBefore; s->value = parseExpr(); }
    if (!atStatementEnd()) fail(1028);
    ++m_loopDepth;
    s->body = parseBlock();
    --m_loopDepth;
    expectKeyword("loop", 1019);
    if (acceptKeyword("while")) {
        // A condition after Do has already set test, so a second one after Loop is refused instead
        // of replacing it.
        if (s->test != LoopTest::None) fail(1025);
        s->test = LoopTest::WhileAfter;
        s->value = parseExpr();
    } else if (acceptKeyword("until")) {
        if (s->test != LoopTest::None) fail(1025);
        s->test = LoopTest::UntilAfter;
        s->value = parseExpr();
    }
    return s;
}

// ---- expressions ---------------------------------------------------------------------

ExprP ScriptParser::binary(BinaryOp op, ExprP l, ExprP r, SourcePos pos)
{
    auto e = std::make_unique<Expr>(ExprKind::Binary, pos);
    e->op = op;
    e->left = std::move(l);
    e->right = std::move(r);
    return e;
}

ExprP ScriptParser::parseExpr()
{
    // Parentheses and arguments come back through here, so the guard limits how deep expressions
    // nest. parseImp is the loosest level; each level takes its operands from the next tighter
    // one.
    const DepthGuard guard(*this);
    return parseImp();
}

ExprP ScriptParser::parseLevel(ExprP (ScriptParser::*operand)(), std::initializer_list<LevelOp> ops)
{
    // Operators of one level group from the left, because each new node takes the result so far as
    // its left side: "10 - 3 - 2" becomes (10 - 3) - 2, which is 5.
    ExprP l = (this->*operand)();
    ChainGuard chain(*this);
    for (;;) {
        const LevelOp *found = nullptr;
        for (const LevelOp &o : ops) {
            if (o.keyword ? isKeyword(o.text) : isSymbol(o.text)) {
                found = &o;
                break;
            }
        }
        if (!found) return l;
        chain.link();
        // The operator is consumed in its own statement because C++ does not fix the order in
        // which the arguments of the next call are evaluated, and the operand has to be read after
        // it.
        const SourcePos p = next().pos;
        l = binary(found->op, std::move(l), (this->*operand)(), p);
    }
}

// The method named as operand binds tighter. parseOr reads its operands with parseAnd, so "a Or b
// And c" groups as a Or (b And c).
ExprP ScriptParser::parseImp() { return parseLevel(&ScriptParser::parseEqv, {{"imp", BinaryOp::Imp, true}}); }
ExprP ScriptParser::parseEqv() { return parseLevel(&ScriptParser::parseXor, {{"eqv", BinaryOp::Eqv, true}}); }
ExprP ScriptParser::parseXor() { return parseLevel(&ScriptParser::parseOr, {{"xor", BinaryOp::Xor, true}}); }
ExprP ScriptParser::parseOr() { return parseLevel(&ScriptParser::parseAnd, {{"or", BinaryOp::Or, true}}); }
ExprP ScriptParser::parseAnd() { return parseLevel(&ScriptParser::parseNot, {{"and", BinaryOp::And, true}}); }
ExprP ScriptParser::parseMod() { return parseLevel(&ScriptParser::parseIntDiv, {{"mod", BinaryOp::Mod, true}}); }
// "&" takes whole sums as operands, so "a" & 1 + 2 joins "a" and 3.
ExprP ScriptParser::parseConcat() { return parseLevel(&ScriptParser::parseAdditive, {{"&", BinaryOp::Concat}}); }
ExprP ScriptParser::parseIntDiv() { return parseLevel(&ScriptParser::parseMultiplicative, {{"\\", BinaryOp::IntDiv}}); }


ExprP ScriptParser::parseNot()
{
    const DepthGuard guard(*this);
    if (isKeyword("not")) {
        const SourcePos p = next().pos;
        auto e = std::make_unique<Expr>(ExprKind::Unary, p);
        // Unary nodes serve both Not and the minus sign: negate is false for Not and true for
        // minus.
        e->negate = false;
        // Not sits above the comparisons, so "Not a = b" negates the result of a = b. The
        // recursion allows "Not Not a".
        e->left = parseNot();
        return e;
    }
    return parseCompare();
}

ExprP ScriptParser::parseCompare()
{
    // In an expression "=" is a comparison. All seven operators share one level and group from the
    // left.
    return parseLevel(&ScriptParser::parseConcat, {{"=", BinaryOp::Eq}, {"<>", BinaryOp::Ne}, {"<", BinaryOp::Lt},
                                                    {">", BinaryOp::Gt}, {"<=", BinaryOp::Le}, {">=", BinaryOp::Ge},
                                                    {"is", BinaryOp::Is, true}});
}

ExprP ScriptParser::parseAdditive()
{
    return parseLevel(&ScriptParser::parseMod, {{"+", BinaryOp::Add}, {"-", BinaryOp::Sub}});
}

ExprP ScriptParser::parseMultiplicative()
{
    return parseLevel(&ScriptParser::parsePower, {{"*", BinaryOp::Mul}, {"/", BinaryOp::Div}});
}

// An operand of "^" with its signs: the sign binds tighter, so "-3 ^ 2" is 9 and "2 ^ -1" is 0.5.
ExprP ScriptParser::parseNegation()
{
    // A run of signs recurses without passing through parseExpr, so it needs a guard of its own.
    const DepthGuard guard(*this);
    if (isSymbol("-")) {
        const SourcePos p = next().pos;
        auto e = std::make_unique<Expr>(ExprKind::Unary, p);
        e->negate = true;
        e->left = parseNegation();
        return e;
    }
    // A plus sign is dropped and leaves no node in the tree.
    if (isSymbol("+")) {
        next();
        return parseNegation();
    }
    return parsePostfix(parsePrimary());
}

ExprP ScriptParser::parsePower()
{
    ExprP l = parseNegation();
    ChainGuard chain(*this);
    while (isSymbol("^")) {
        chain.link();
        const SourcePos p = next().pos;
        // Powers group from the left as well: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2, which is 64.
        l = binary(BinaryOp::Pow, std::move(l), parseNegation(), p);
    }
    return l;
}

void ScriptParser::parseArguments(std::vector<ExprP> &args, const char *close)
{
    // The opening symbol has been consumed by the caller, and the closing one is consumed here on
    // every return. An empty pair gives no arguments, not one omitted argument.
    if (acceptSymbol(close)) return;
    for (;;) {
        // Omitted arguments become null entries, so positions are kept: "f(, 2)" gives null and 2,
        // "f(1,)" gives 1 and null.
        if (isSymbol(",")) args.push_back(nullptr);
        else if (isSymbol(close)) { args.push_back(nullptr); next(); return; }
        else args.push_back(parseExpr());
        if (acceptSymbol(close)) return;
        expectSymbol(",", 1006);
    }
}

ExprP ScriptParser::parseMemberName(ExprP object)
{
    // Any identifier will do, reserved words too, since after a point "obj.End" cannot mean
    // anything but a member. A null object stands for the enclosing With.
    if (peek().kind != TokenKind::Identifier) fail(1010);
    auto m = std::make_unique<Expr>(ExprKind::Member, peek().pos);
    m->text = peek().text;
    m->lower = peek().lower;
    next();
    m->left = std::move(object);
    return m;
}

ExprP ScriptParser::parsePostfix(ExprP base)
{
    ChainGuard chain(*this);
    for (;;) {
        // "Print .Name": a blank before the point starts a member of the With object.
        if (isSymbol(".") && !peek().spaceBefore) {
            chain.link();
            next();
            base = parseMemberName(std::move(base));
            continue;
        }
        if (isSymbol("(")) {
            // A literal cannot be called or indexed, and New takes just a class name, so the
            // parenthesis is left for the caller to judge.
            if (base->kind == ExprKind::Literal || base->kind == ExprKind::New) return base;
            chain.link();
            next();
            auto c = std::make_unique<Expr>(ExprKind::Call, base->pos);
            c->hasParens = true;
            parseArguments(c->args, ")");
            // The chain so far becomes the left side of the new node, so in "a.b(1)" the Call is
            // outermost and a is innermost.
            c->left = std::move(base);
            base = std::move(c);
            continue;
        }
        return base;
    }
}

ExprP ScriptParser::parsePrimary()
{
    const Token &t = peek();
    const SourcePos pos = t.pos;
    switch (t.kind) {
    case TokenKind::Integer:
    case TokenKind::Double:
    case TokenKind::String:
    case TokenKind::Date: {
        auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
        e->literalKind = t.kind == TokenKind::Integer ? (t.isLong ? LiteralKind::Long : LiteralKind::Integer)
                       : t.kind == TokenKind::Double  ? LiteralKind::Double
                       : t.kind == TokenKind::String  ? LiteralKind::String
                                                      : LiteralKind::Date;
        // All value fields are copied whatever the kind; literalKind tells which of them counts.
        e->intValue = t.intValue;
        e->doubleValue = t.doubleValue;
        e->text = t.text;
        next();
        return e;
    }
    case TokenKind::Symbol:
        if (t.text == u"(") {
            next();
            // The parentheses stay in the tree as a node because they carry meaning: an argument
            // in parentheses is passed by value.
            auto e = std::make_unique<Expr>(ExprKind::Paren, pos);
            e->left = parseExpr();
            expectSymbol(")", 1006);
            return e;
        }
        if (t.text == u".") {
            // Member of the enclosing With object.
            next();
            return parseMemberName(nullptr);
        }
        // fail throws, so control does not fall through into the identifier case.
        fail(1023);
    case TokenKind::Identifier: {
        static const std::pair<const char *, LiteralKind> words[] = {
            {"true", LiteralKind::True}, {"false", LiteralKind::False}, {"empty", LiteralKind::Empty},
            {"null", LiteralKind::Null}, {"nothing", LiteralKind::Nothing}};
        // Tested before names, so these words are constants wherever an operand is read and cannot
        // be used as variables there.
        for (const auto &[w, k] : words) {
            if (t.lower == QLatin1String(w)) {
                auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
                e->literalKind = k;
                next();
                return e;
            }
        }
        if (t.lower == u"me") {
            next();
            return std::make_unique<Expr>(ExprKind::Me, pos);
        }
        if (t.lower == u"new") {
            next();
            auto e = std::make_unique<Expr>(ExprKind::New, pos);
            e->text = expectName(&e->lower);
            return e;
        }
        static const char *reserved[] = {"and", "or", "xor", "eqv", "imp", "mod", "is", "not", "then", "to",
                                          "else", "elseif", "end", "next", "loop", "wend", "dim",
                                          "if", "for", "each", "in", "do", "while", "until", "sub",
                                          "function", "class", "call", "set", "select", "case", "exit",
                                          "redim", "preserve", "const", "byval", "byref", "with", "on",
                                          "erase", "option", "public", "private"};
        // Stops a keyword from being read as a variable, so "x = Then" fails at Then. Words that
        // matter only in certain places, such as "step", "default" and "property", are not in the
        // list and remain usable as names.
        for (const char *r : reserved)
            if (t.lower == QLatin1String(r)) fail(1023);
        auto e = std::make_unique<Expr>(ExprKind::Name, pos);
        e->text = t.text;
        e->lower = t.lower;
        next();
        return e;
    }
    default:
        // A line break, a colon or the end of the source where an operand should be, as in "x = 1
        // +", ends up here.
        fail(1023);
    }
}

} // namespace script
