#pragma once

#include "draw/Draw.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <random>

// The draw done one giver at a time, the way the rule reads: the reference the fast run must match.
inline bool referenceRun(const QStringList& givers, QStringList& pool, QList<ResultPair> results,
                         const RandomSource& random, QList<ResultPair>& newPairs, QString& stranded)
{
    for (const QString& giver : givers) {
        const QStringList candidates = candidatesFor(giver, pool, results);
        if (candidates.isEmpty()) {
            stranded = giver;
            return false;
        }
        const QString recipient = candidates.at(drawIndex(random(), int(candidates.size())));
        results.append({giver, recipient});
        newPairs.append({giver, recipient});
        pool.removeAt(pool.indexOf(recipient));
    }
    return true;
}

// `count` names drawn from an alphabet of `alphabet` names, where `heavy` of every 100 are the name "X".
inline QStringList randomNames(std::mt19937& generator, int count, int alphabet, int heavy = 0)
{
    QStringList list;
    for (int i = 0; i < count; ++i) {
        if (std::uniform_int_distribution<int>(0, 99)(generator) < heavy)
            list.append(QStringLiteral("X"));
        else
            list.append(QStringLiteral("n%1").arg(std::uniform_int_distribution<int>(0, alphabet - 1)(generator)));
    }
    return list;
}
