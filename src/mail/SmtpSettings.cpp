/*
 * Reads, checks and writes the mail-server settings, all kept under the one settings section named
 * below. load turns the stored strings into typed fields, falling back to usual values where a
 * stored one is missing or unusable. problem checks the fields in a fixed order and returns the
 * sentence for the first one that fails. save writes every key, even after one write has failed,
 * and reports whether all of them succeeded.
 */
#include "SmtpSettings.h"

#include "files/EmailAddress.h"
#include "settings/CRegSettings.h"

namespace
{

const QString Section = QStringLiteral("Mail server");

bool isHostName(const QString& server)
{
    if (server.isEmpty() || server.size() > 253)
        return false;
    for (QChar c : server) {
        // Colons and brackets pass so that an address such as [::1] is accepted; only the
        // characters are checked, not how they are arranged.
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']'))
            return false;
    }
    return true;
}

} // namespace

QString SmtpSettings::problem() const
{
    if (server.isEmpty())
        return QStringLiteral("No mail server is set.");
    if (!isHostName(server))
        return QStringLiteral("The mail server is a name such as smtp.example.org, without blanks or slashes.");
    if (port < 1 || port > 65535)
        return QStringLiteral("The port is a number from 1 to 65535.");
    // A non-empty reason from the address check is appended after the general sentence.
    if (const QString bad = emailAddressProblem(sender); !bad.isEmpty())
        return QStringLiteral("The sender address is not one e-mail address. ") + bad;
    return {};
}

SmtpSettings SmtpSettings::load(const CRegSettings& settings)
{
    SmtpSettings smtp;
    smtp.server = settings.GetSetting(Section, QStringLiteral("Server"), QString());
    // Any stored value other than exactly "TLS", a missing one included, means STARTTLS.
    smtp.security = settings.GetSetting(Section, QStringLiteral("Security"), QString()) == QLatin1String("TLS")
                        ? Security::Tls
                        : Security::StartTls;
    bool ok = false;
    const int port = settings.GetSetting(Section, QStringLiteral("Port"), QString()).toInt(&ok);
    // A stored "0" or "abc", or one above 65535, falls back to the usual port: with TLS that is
    // 465.
    smtp.port = ok && port > 0 && port <= 65535 ? port : usualPort(smtp.security);
    smtp.user = settings.GetSetting(Section, QStringLiteral("User"), QString());
    smtp.sender = settings.GetSetting(Section, QStringLiteral("Sender"), QString());
    const QString allowedFor = settings.GetSetting(Section, QStringLiteral("Unencrypted allowed for"), QString());
    // The permission holds only while the stored server is the current one, and never with no
    // server set.
    smtp.allowUnencrypted = !smtp.server.isEmpty() && allowedFor == smtp.server;
    return smtp;
}

bool SmtpSettings::save(CRegSettings& settings) const
{
    bool saved = settings.SaveSetting(Section, QStringLiteral("Server"), server);
    // The save call comes before "&& saved" so that it still runs after an earlier failure.
    saved = settings.SaveSetting(Section, QStringLiteral("Port"), QString::number(port)) && saved;
    saved = settings.SaveSetting(Section, QStringLiteral("Security"),
                                 security == Security::Tls ? QStringLiteral("TLS") : QStringLiteral("STARTTLS")) &&
            saved;
    saved = settings.SaveSetting(Section, QStringLiteral("User"), user) && saved;
    saved = settings.SaveSetting(Section, QStringLiteral("Sender"), sender) && saved;
    // Storing an empty server when not allowed makes a later load give false.
    saved = settings.SaveSetting(Section, QStringLiteral("Unencrypted allowed for"),
                                 allowUnencrypted ? server : QString()) &&
            saved;
    return saved;
}
