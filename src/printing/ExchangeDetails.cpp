/*
 * Builds the lines printed on each slip from the exchange details, and moves those details to and
 * from the per-user settings store, each field under its own key in one section. Any key not yet
 * stored loads as empty text, and saving writes every key even after one write fails.
 */
#include "ExchangeDetails.h"

#include "settings/CRegSettings.h"

namespace
{

// Stored values are found by these section and key names, so renaming one leaves earlier saved
// values unread.
const QString Section = QStringLiteral("Exchange details");
const QString TitleKey = QStringLiteral("Title");
const QString LimitKey = QStringLiteral("Spending limit");
const QString DateKey = QStringLiteral("Date");
const QString PlaceKey = QStringLiteral("Place");
const QString NoteKey = QStringLiteral("Note");

} // namespace

QStringList ExchangeDetails::slipLines() const
{
    QStringList lines;
    // The value is trimmed for the test and again when appended, so "  " adds nothing and " Park "
    // becomes "Place: Park".
    const auto add = [&lines](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty())
            lines.append(label + value.trimmed());
    };
    add(QString(), title);
    add(QStringLiteral("Spending limit: "), spendingLimit);
    add(QStringLiteral("Date: "), date);
    add(QStringLiteral("Place: "), place);
    // The note may run over several lines; each is kept, blank ones are not.
    for (const QString& line : note.split(QLatin1Char('\n')))
        add(QString(), line);
    return lines;
}

ExchangeDetails ExchangeDetails::load(const CRegSettings& settings)
{
    ExchangeDetails details;
    details.title = settings.GetSetting(Section, TitleKey, QString());
    details.spendingLimit = settings.GetSetting(Section, LimitKey, QString());
    details.date = settings.GetSetting(Section, DateKey, QString());
    details.place = settings.GetSetting(Section, PlaceKey, QString());
    details.note = settings.GetSetting(Section, NoteKey, QString());
    return details;
}

bool ExchangeDetails::save(CRegSettings& settings) const
{
    // Each SaveSetting call stands before the &&, so a failed write never skips the rest; stored
    // ends false if any write failed.
    bool stored = settings.SaveSetting(Section, TitleKey, title);
    stored = settings.SaveSetting(Section, LimitKey, spendingLimit) && stored;
    stored = settings.SaveSetting(Section, DateKey, date) && stored;
    stored = settings.SaveSetting(Section, PlaceKey, place) && stored;
    stored = settings.SaveSetting(Section, NoteKey, note) && stored;
    return stored;
}
