#pragma once

#include "draw/Exclusions.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

// Exchanges where deciding whether a complete draw exists is hard, made from a seed so that every run and every
// machine sees the same one.

struct HardExchange {
    QStringList names;
    Exclusions exclusions;
};

// 59 people who may each draw between two and six others, always both ways round: thirteen rings of four and one
// "windmill" of three pairs around a hub. Every ring can be served on its own, but the windmill's hub can close
// only one of its pairs into a round of three, so the other two pairs could only draw each other: a complete draw
// is impossible, and only through the both-ways rule. Everything else is excluded, one pair a line, with three
// households across the parts besides. The seed shuffles the names and the order of the lines. The present search
// settles it quickly (its repairs leave only the windmill's pairs to split on): it is of the kind of exchange that
// can be hard, not yet one of the hardest found.
inline HardExchange hardMutualExchange(unsigned seed = 20261213u)
{
    std::mt19937 generator(seed);
    constexpr int Rings = 13;
    constexpr int People = Rings * 4 + 7;
    std::vector<int> order(People);
    for (int i = 0; i < People; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), generator);
    HardExchange exchange;
    for (int i = 0; i < People; ++i)
        exchange.names.append(QStringLiteral("Guest %1").arg(order[i], 2, 10, QLatin1Char('0')));

    std::vector<std::vector<char>> allowed(People, std::vector<char>(People, 0));
    const auto both = [&allowed](int a, int b) { allowed[a][b] = allowed[b][a] = 1; };
    for (int ring = 0; ring < Rings; ++ring) {
        for (int k = 0; k < 4; ++k)
            both(ring * 4 + k, ring * 4 + (k + 1) % 4);
    }
    const int hub = Rings * 4;
    for (int blade = 0; blade < 3; ++blade) {
        const int x = hub + 1 + 2 * blade;
        both(hub, x);
        both(hub, x + 1);
        both(x, x + 1);
    }
    std::vector<std::pair<int, int>> excluded;
    for (int a = 0; a < People; ++a) {
        for (int b = 0; b < People; ++b) {
            if (a != b && !allowed[a][b])
                excluded.emplace_back(a, b);
        }
    }
    std::shuffle(excluded.begin(), excluded.end(), generator);
    for (const auto& [a, b] : excluded)
        exchange.exclusions.addPair(exchange.names.at(a), exchange.names.at(b));
    // Households of people who may not draw one another anyway: they change nothing but the work of reading them.
    exchange.exclusions.addHousehold({exchange.names.at(0), exchange.names.at(4), exchange.names.at(8)});
    exchange.exclusions.addHousehold({exchange.names.at(1), exchange.names.at(hub + 1)});
    exchange.exclusions.addHousehold({exchange.names.at(13), exchange.names.at(17), exchange.names.at(21)});
    return exchange;
}

// `count` entries of only three names, in an order made from the seed: copies of a name share every rule, so the
// draw is about three names however many entries there are.
inline QStringList threeNames(int count, unsigned seed = 20261213u)
{
    std::mt19937 generator(seed);
    const QStringList three = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(three.at(i % 3));
    std::shuffle(names.begin(), names.end(), generator);
    return names;
}
