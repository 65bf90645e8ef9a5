// A build without libcurl sends nothing by itself; the mail program can still send the slips.

#include "SmtpConnection.h"

struct SmtpConnection::Curl {
};

bool SmtpConnection::available()
{
    return false;
}

SmtpConnection::SmtpConnection(const SmtpSettings&, const QString&, const QString&) {}

SmtpConnection::~SmtpConnection() = default;

QString SmtpConnection::send(const SlipMail&, const std::atomic_bool&)
{
    return QStringLiteral("This build of Tinselpick cannot send mail through a mail server.");
}
