#pragma once

#include <QString>
#include <QStringList>

// `count` distinct participants, "Participant 00000" upwards: the exchange every benchmark starts from.
inline QStringList participantNames(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("Participant %1").arg(i, 5, 10, QLatin1Char('0')));
    return names;
}
