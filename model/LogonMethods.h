#pragma once

#include <QtGlobal>

#include <iterator>

// The logon methods, once: the values of a session's SSHAuthenticationMethod, the entries of
// the property sheet's logon list, and what each method gives the terminal control and the
// connection are all expanded from this list. Each line:
//
//   X(code, method, text, user, password, key, kind, prompt, typed)
//
//   code      the value SSHAuthenticationMethod holds (session files store it: never
//             renumber)
//   method    the code's name in the program (lmDisabled, ...)
//   text      the logon list's entry; the sheet saves the entry by this text, exactly
//   user      the terminal control logs on with the session's user name
//   password  ... and with its password
//   key       ... and offers the window's private key
//   kind      the control's authentication: KeyAndPassword, Password, PublicKey, Ntlm
//   prompt    an SSH logon the server refuses asks for the credentials again in the
//             window's login prompt (a few times) instead of ending with the error
//   typed     the user name and the password are typed into the session once it is up
//             (right away, or when the logon prompt arrives)
#define LOGON_METHODS(X) \
    X(0, lmDisabled, "-DISABLED-", false, false, false, Password, true, false) \
    X(1, lmPasswordAtConnection, "Password (connection)", true, true, false, Password, true, false) \
    X(2, lmPasswordAsText, "Password (manual)", false, false, false, Password, false, true) \
    X(3, lmPrivateKey, "Private Key", true, false, true, PublicKey, false, false) \
    X(4, lmPrivateKeyAndPassword, "Private Key & Password", true, true, true, KeyAndPassword, false, false) \
    X(5, lmNtlm, "NTLM", true, true, false, Ntlm, false, false)

// The values of a session's SSHAuthenticationMethod.
enum LogonMethodCode : qint32 {
#define LOGON_METHOD_CODE(code, method, ...) method = code,
    LOGON_METHODS(LOGON_METHOD_CODE)
#undef LOGON_METHOD_CODE
};

// The terminal control's authentication kinds, by the control's own numbers.
enum class LogonKind { KeyAndPassword = 0, Password = 1, PublicKey = 2, Ntlm = 3 };

struct LogonMethodRow {
    LogonMethodCode code;
    const char *text;
    bool user;
    bool password;
    bool key;
    LogonKind kind;
    bool prompt;
    bool typed;
};

inline constexpr LogonMethodRow kLogonMethods[] = {
#define LOGON_METHOD_ROW(code, method, text, user, password, key, kind, prompt, typed) \
    {method, text, user, password, key, LogonKind::kind, prompt, typed},
    LOGON_METHODS(LOGON_METHOD_ROW)
#undef LOGON_METHOD_ROW
};

// Each code 0 to 5 has one row, in the order of the codes.
constexpr bool logonMethodsAreInCodeOrder()
{
    for (int code = 0; code < int(std::size(kLogonMethods)); ++code) {
        if (kLogonMethods[code].code != code)
            return false;
    }
    return std::size(kLogonMethods) == 6;
}
static_assert(logonMethodsAreInCodeOrder());

// The row of an SSHAuthenticationMethod value; null for a value outside the table (a session
// keeps whatever it is given).
constexpr const LogonMethodRow *logonMethod(qint32 code)
{
    return code >= 0 && code < qint32(std::size(kLogonMethods)) ? &kLogonMethods[code] : nullptr;
}

constexpr bool typedLogon(qint32 code)
{
    const LogonMethodRow *row = logonMethod(code);
    return row && row->typed;
}

constexpr bool logonPromptsAgain(qint32 code)
{
    const LogonMethodRow *row = logonMethod(code);
    return row && row->prompt;
}
