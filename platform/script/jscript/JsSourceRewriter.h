#pragma once

#include <QString>

namespace script {

// Turns what JScript accepts but the toolkit's engine does not, or gives another meaning,
// into code for the bridge, keeping every line where it was:
//   X(args) = v, X(args) += v, X(args)++   (a put of a parameterised property: d.Item("k") = 3)
//       -> X[__zelmorPut](name, args).value = v
//   typeof x                               (a program object is an "object", not a "function")
//       -> __zelmorTypeof(x)   (a bare name stays safe when it is undeclared)
//   eval(code)                             (the code eval runs is turned the same way)
//       -> eval(__zelmorSource(code))
// Strings, template literals, comments and regular expression literals are left alone.
// Returns code unchanged when there is nothing to turn.
QString rewriteJScriptSource(const QString &code);

} // namespace script
