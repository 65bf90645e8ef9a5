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

// 59 people, almost every one of whom may draw only between two and nine others, always both ways round: 52 in a
// random web where each is joined to two to four others picked from the seed, and a "windmill" of seven, three pairs
// around a hub. The hub can close only one of its pairs into a round of three, so the other two pairs could only draw
// each other: no complete draw exists, and only through the both-ways rule. Each of the seven may also draw two
// people of the web, one way only; nobody in the web may draw them back, so those choices can never be part of a
// complete draw, but they give the seven more choices on paper than anybody in the web, and a search that splits
// the tightest people first settles the web's every knot before it looks at the windmill. Everything else is
// excluded, one pair a line, with three households of people who may not draw one another anyway. A search over the
// whole exchange without splitting it into its parts takes about a second on it; the seed shuffles the names and
// the lines.
inline HardExchange hardMutualExchange(unsigned seed = 20261213u)
{
    std::mt19937 generator(seed);
    constexpr int Web = 52;
    constexpr int People = Web + 7;
    constexpr int MostChoices = 9;
    std::vector<std::vector<char>> allowed(People, std::vector<char>(People, 0));
    std::vector<int> choices(People, 0);
    const auto both = [&](int a, int b) {
        allowed[a][b] = allowed[b][a] = 1;
        ++choices[a];
        ++choices[b];
    };
    const auto anyone = [&generator](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(generator); };
    for (int a = 0; a < Web; ++a) {
        const int wanted = 2 + anyone(3);
        for (int tries = 0; choices[a] < wanted && tries < 1000; ++tries) {
            const int b = anyone(Web);
            if (b != a && !allowed[a][b] && choices[b] < MostChoices)
                both(a, b);
        }
    }
    const int hub = Web;
    for (int blade = 0; blade < 3; ++blade) {
        const int x = hub + 1 + 2 * blade;
        both(hub, x);
        both(hub, x + 1);
        both(x, x + 1);
    }
    for (int member = hub; member < People; ++member) {
        for (int added = 0; added < 2;) {
            const int b = anyone(Web);
            if (!allowed[member][b]) {
                allowed[member][b] = 1;
                ++added;
            }
        }
    }

    std::vector<int> order(People);
    for (int i = 0; i < People; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), generator);
    HardExchange exchange;
    for (int i = 0; i < People; ++i)
        exchange.names.append(QStringLiteral("Guest %1").arg(order[i], 2, 10, QLatin1Char('0')));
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
    const auto apart = [&allowed](int a, int b) { return !allowed[a][b] && !allowed[b][a]; };
    for (int first = 0, households = 0; households < 3 && first + 2 < People; first += 7) {
        const int a = first;
        const int b = first + 1;
        const int c = first + 2;
        if (apart(a, b) && apart(a, c) && apart(b, c)) {
            exchange.exclusions.addHousehold({exchange.names.at(a), exchange.names.at(b), exchange.names.at(c)});
            ++households;
        }
    }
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
