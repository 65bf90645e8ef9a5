#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A "mailto:" link whose every part arrives in the mail program exactly as given: each address, header name and
// header value is percent-encoded as mail links require, so a "?", "&", "%", "," or "#" inside one of them stays
// inside it and can neither add a header nor change the message.
//   mailtoLink({"ann@example.org", "bob@example.org"}, {{"subject", "Hi & bye"}})
//   == "mailto:ann@example.org,bob@example.org?subject=Hi%20%26%20bye"
QString mailtoLink(const QStringList& addresses, const QList<std::pair<QString, QString>>& headers);
