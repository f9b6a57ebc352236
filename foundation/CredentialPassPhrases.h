#pragma once

#include <QString>
#include <functional>

// The two pass phrases with which session files encipher credentials: UserNamePassPhrase
// for the user name, PasswordPassPhrase for the passwords and the key pass phrase.
//
// They are settings, read from the registry settings key "credentials" (values
// "UserNamePassPhrase" and "PasswordPassPhrase"); missing, they take the values that
// session files have always been written with, so existing files still read.
class CredentialPassPhrases
{
public:
    static const QString defaultUserNamePassPhrase;
    static const QString defaultPasswordPassPhrase;

    static QString UserNamePassPhrase();
    static QString PasswordPassPhrase();

    // Where the settings come from: a function of (setting name, default value). Empty
    // restores the registry settings.
    using Source = std::function<QString(const QString &name, const QString &defaultValue)>;
    static void setSource(Source source);
};
