/*
 * Builds the subject and plain-text body of one giver's mail from the exchange details, the drawn
 * pair and the recipient's wishes.
 */
#include "SlipMail.h"

#include "printing/ExchangeDetails.h"

QString slipMailSubject(const ExchangeDetails& details)
{
    // A subject is one line, whatever the title holds.
    const QString title = details.title.simplified();
    // A title of only spaces counts as no title, so "  " gives the bare "Your gift exchange".
    return title.isEmpty() ? QStringLiteral("Your gift exchange") : QStringLiteral("Your gift exchange - ") + title;
}

QString slipMailBody(const ResultPair& pair, const QString& wishes, const ExchangeDetails& details)
{
    QString body = QStringLiteral("Hello %1,\n\nyou are giving a gift to: %2\n").arg(pair.giver, pair.recipient);
    const QString wished = wishes.trimmed();
    // Wishes that are blank after trimming leave out the wishes line altogether.
    if (!wished.isEmpty())
        body += QStringLiteral("\n%1 wishes for: %2\n").arg(pair.recipient, wished);
    const QStringList lines = details.slipLines();
    if (!lines.isEmpty())
        body += QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    body += QStringLiteral("\nYour slip is attached, to print or keep. Please keep it a secret!\n");
    return body;
}
