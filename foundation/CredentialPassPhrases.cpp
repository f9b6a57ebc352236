/*
 * Looks up each pass phrase by its setting name, with a built-in default, from an installed source
 * function or else from the registry settings.
 */
#include "foundation/CredentialPassPhrases.h"

#include "foundation/clsRegistryInstance.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"

const QString CredentialPassPhrases::defaultUserNamePassPhrase = QStringLiteral("VELDRA28");
const QString CredentialPassPhrases::defaultPasswordPassPhrase = QStringLiteral("KRm7BQN38x");

namespace {

CredentialPassPhrases::Source &source()
{
    // Built on first use, so it can be set or read during static initialisation too.
    static CredentialPassPhrases::Source s;
    return s;
}

QString setting(const QString &name, const QString &defaultValue)
{
    // An installed source replaces the registry entirely, and its exceptions are not caught here.
    if (source())
        return source()(name, defaultValue);
    // A registry value that cannot be read or turned into text counts as missing.
    try {
        return automation::CStr(objRegistry->SettingGet(QStringLiteral("credentials"), name,
                                                        automation::Variant(defaultValue)));
    } catch (const automation::AutomationError &) {
        return defaultValue;
    }
}

} // namespace

QString CredentialPassPhrases::UserNamePassPhrase()
{
    return setting(QStringLiteral("UserNamePassPhrase"), defaultUserNamePassPhrase);
}

QString CredentialPassPhrases::PasswordPassPhrase()
{
    return setting(QStringLiteral("PasswordPassPhrase"), defaultPasswordPassPhrase);
}

// The parameter hides the function of the same name, hence the "::" in the body.
void CredentialPassPhrases::setSource(Source source)
{
    ::source() = std::move(source);
}
