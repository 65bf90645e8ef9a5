#pragma once

#include "SlipMail.h"
#include "SmtpSettings.h"

#include <QString>

#include <atomic>
#include <memory>

// Sends messages through one mail server with libcurl: SMTP with STARTTLS or TLS from the start, the server's
// certificate verified, the organiser's user name and password when there is a user name. One connection is kept
// for all the messages of a sending. Some builds are made without libcurl: then available() is false and every
// message fails with a sentence that says so.
class SmtpConnection
{
public:
    static bool available();

    // `trustedCertificates`, when not empty, is a PEM file of the only certificates trusted, in place of the
    // system's: for a server with a certificate of its own making.
    SmtpConnection(const SmtpSettings& settings, const QString& password, const QString& trustedCertificates = {});
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    // Sends `mail`; empty when the server accepted it, else why not, in the server's words where it gave any.
    // With `cancel` set nothing is sent. A message under way is never broken off: the server may already have taken
    // it, and a report saying "not sent" would then be untrue (and "Send again" would send it twice).
    QString send(const SlipMail& mail, const std::atomic_bool& cancel);

private:
    struct Curl;
    std::unique_ptr<Curl> m_curl;
};
