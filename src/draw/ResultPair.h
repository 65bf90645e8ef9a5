#pragma once

#include <QString>

// One drawn pair of the exchange: `giver` gives a present to `recipient`.
struct ResultPair {
    QString giver;
    QString recipient;

    friend bool operator==(const ResultPair&, const ResultPair&) = default;
};
