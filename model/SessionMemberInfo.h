#pragma once

#include "model/clsSession.h"

#include "platform/automation/Variant.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

// What the program knows about each member of clsSession, expanded from SessionMembers.h:
// its name, kind, place in a session file and how the reader takes it back.
struct SessionMemberInfo
{
    enum Kind { Text, Bool, Int16, Int32, Port };
#define SESSION_GROUP_ENUM(g) g,
    enum Group { SESSION_GROUPS(SESSION_GROUP_ENUM) };
#undef SESSION_GROUP_ENUM
    enum ReadRule { Plain, Lenient, UserNameCipher, PasswordCipher, UserNameCipherOrClear, PasswordCipherOrClear,
                    FromPath, FontName };

    using Field = std::variant<QString clsSession::*, bool clsSession::*, std::int16_t clsSession::*,
                               std::int32_t clsSession::*>;

    int number;          // position in the by-name interface, from 1
    QString member;
    QString element;
    Kind kind;
    Group group;
    ReadRule rule;
    bool connectionSetting; // taken back by the connection-only reader
    Field field;

    // Every member, in file order (the one member that no file holds comes last).
    static const QList<SessionMemberInfo> &all();
    // The element name of a group ("KeepAlive").
    static QString groupName(Group group);

    // Stored enciphered, and with which of the two pass phrases.
    bool isCredential() const
    {
        return rule == UserNameCipher || rule == PasswordCipher || rule == UserNameCipherOrClear ||
               rule == PasswordCipherOrClear;
    }
    bool isUserNameCredential() const { return rule == UserNameCipher || rule == UserNameCipherOrClear; }

    // The member's value as scripts see it, and an assignment from a script's value (VB
    // conversions; a value the member's kind cannot take raises the conversion's error).
    automation::Variant value(const clsSession &session) const;
    void setValue(clsSession &session, const automation::Variant &value) const;
};
