#pragma once

#include <QString>
#include <QStringList>

class CRegSettings;

// What every giver should know about the exchange besides whom they give to: printed under the name on each slip.
// All of it is free text as the organiser typed it, and all of it may be empty.
struct ExchangeDetails {
    QString title;
    QString spendingLimit;
    QString date;
    QString place;
    QString note;

    // The lines a slip shows, in order, leaving out what is empty: the title, "Spending limit: ...", "Date: ...",
    // "Place: ...", then the note.
    QStringList slipLines() const;

    // Kept per user between runs, in the settings section "Exchange details".
    static ExchangeDetails load(const CRegSettings& settings);
    // True when every value reached the store.
    bool save(CRegSettings& settings) const;

    friend bool operator==(const ExchangeDetails&, const ExchangeDetails&) = default;
};
