#include "EmailAddress.h"

#include <QStringView>

#include <algorithm>

namespace
{

// The longest address a mail server has to take (RFC 5321's limit on a path); a longer one could never be sent to.
constexpr qsizetype MaxAddressLength = 254;

bool isAtext(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(QChar(c));
}

// dot-atom-text: atoms of atext joined by single dots, none empty.
bool isDotAtom(QStringView text)
{
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.')
        return false;
    char16_t previous = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'.' ? previous == u'.' : !isAtext(c))
            return false;
        previous = c;
    }
    return true;
}

bool isVisibleAscii(char16_t c)
{
    return c >= 0x21 && c <= 0x7e;
}

// quoted-string without folding white space: DQUOTE *(qtext / quoted-pair / SP / HTAB) DQUOTE.
bool isQuotedString(QStringView text)
{
    if (text.size() < 2 || text.front() != u'"' || text.back() != u'"')
        return false;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\') {
            if (++i >= text.size() - 1)
                return false;
            const char16_t escaped = text.at(i).unicode();
            if (!isVisibleAscii(escaped) && escaped != u' ' && escaped != u'\t')
                return false;
        } else if (c == u'"' || (!isVisibleAscii(c) && c != u' ' && c != u'\t')) {
            return false;
        }
    }
    return true;
}

// domain-literal: "[" *dtext "]", dtext being printable ASCII but "[", "]" and "\".
bool isDomainLiteral(QStringView text)
{
    if (text.size() < 2 || text.front() != u'[' || text.back() != u']')
        return false;
    return std::all_of(text.begin() + 1, text.end() - 1, [](QChar ch) {
        const char16_t c = ch.unicode();
        return isVisibleAscii(c) && c != u'[' && c != u']' && c != u'\\';
    });
}

} // namespace

QString emailAddressProblem(const QString& address)
{
    if (address.isEmpty())
        return QStringLiteral("There is no address.");
    for (QChar ch : address) {
        if (ch == u'\r' || ch == u'\n')
            return QStringLiteral("An address is one line.");
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return QStringLiteral("An address holds no control characters.");
    }
    if (address.size() > MaxAddressLength)
        return QStringLiteral("An address is at most %1 characters long.").arg(MaxAddressLength);
    // The domain never holds "@" (a literal holds no quotes either), so the last one divides the address.
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0)
        return QStringLiteral("An address has the form name@example.org.");
    const QStringView local = QStringView(address).first(at);
    const QStringView domain = QStringView(address).sliced(at + 1);
    if (local.isEmpty() || domain.isEmpty())
        return QStringLiteral("An address has the form name@example.org.");
    if (!isDotAtom(local) && !isQuotedString(local))
        return QStringLiteral("The part before \"@\" is not one an address can have (blanks, commas and the like "
                              "need quotes).");
    if (!isDotAtom(domain) && !isDomainLiteral(domain))
        return QStringLiteral("The part after \"@\" is not a mail domain.");
    return {};
}
