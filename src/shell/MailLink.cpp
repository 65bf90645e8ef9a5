#include "MailLink.h"

#include <QByteArray>
#include <QUrl>

namespace
{

// Everything but the unreserved characters and the few that are safe and readable inside a part is encoded; a
// "+" is encoded too, because some mail programs would read it as a blank.
QString encodedAddress(const QString& address)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(address, QByteArrayLiteral("@")));
}

QString encodedHeaderPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!'()*,:@")));
}

} // namespace

QString mailtoLink(const QStringList& addresses, const QList<std::pair<QString, QString>>& headers)
{
    QStringList to;
    to.reserve(addresses.size());
    for (const QString& address : addresses)
        to.append(encodedAddress(address));
    QStringList fields;
    fields.reserve(headers.size());
    for (const auto& [name, value] : headers)
        fields.append(encodedHeaderPart(name) + QLatin1Char('=') + encodedHeaderPart(value));

    QString link = QStringLiteral("mailto:") + to.join(QLatin1Char(','));
    if (!fields.isEmpty())
        link += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    return link;
}
