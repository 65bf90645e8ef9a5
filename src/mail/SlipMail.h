#pragma once

#include "draw/ResultPair.h"

#include <QByteArray>
#include <QString>

struct ExchangeDetails;

// One giver's message: to the giver alone, naming their recipient and nobody else, with their slip attached.
struct SlipMail {
    QString giver;
    QString to;
    QString subject;
    QString body;
    QString attachmentName;
    QByteArray attachment;
};

// "Your gift exchange", and the exchange's title after a dash when there is one.
QString slipMailSubject(const ExchangeDetails& details);

// The plain-text body: a greeting, the recipient, the recipient's wishes and the exchange details.
QString slipMailBody(const ResultPair& pair, const QString& wishes, const ExchangeDetails& details);
