#pragma once

#include <QString>

class CRegSettings;

// How slips go out through the organiser's own mail server. The password is not here: it is asked for at each
// sending and forgotten after it.
struct SmtpSettings {
    enum class Security { StartTls, Tls };

    QString server;
    int port = 587;
    Security security = Security::StartTls;
    QString user;
    // The address the messages come from.
    QString sender;
    // The organiser allowed this server to be used without encryption (only where it offers none). Kept for the
    // server it was given for: another server asks again.
    bool allowUnencrypted = false;

    // The port a security usually goes with: 587 for STARTTLS, 465 for TLS from the start.
    static int usualPort(Security security) { return security == Security::Tls ? 465 : 587; }
    // Why these settings cannot be used as they stand, in a sentence; empty when they can.
    QString problem() const;

    // Kept per user, in the settings section "Mail server".
    static SmtpSettings load(const CRegSettings& settings);
    bool save(CRegSettings& settings) const;

    friend bool operator==(const SmtpSettings&, const SmtpSettings&) = default;
};
