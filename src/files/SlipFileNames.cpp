#include "SlipFileNames.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace
{

// Room for " (99999)" and ".pdf" within the 255 bytes most file systems allow a name.
constexpr qsizetype MaxStemBytes = 200;

bool forbidden(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("<>:\"/\\|?*").contains(c);
}

bool reservedOnWindows(const QString& stem)
{
    const QString device = stem.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QSet<QString> names = [] {
        QSet<QString> set{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i) {
            set.insert(QStringLiteral("COM%1").arg(i));
            set.insert(QStringLiteral("LPT%1").arg(i));
        }
        return set;
    }();
    return names.contains(device);
}

QString trimmedEnds(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto loose = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    while (first < last && loose(text.at(first)))
        ++first;
    while (last > first && loose(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// The longest start of `text` whose UTF-8 form has at most `bytes` bytes, never ending inside a character.
QString shortened(const QString& text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = text.mid(end, units).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        end += units;
    }
    return text.left(end);
}

QString stemOf(const QString& giver)
{
    QString stem;
    stem.reserve(giver.size());
    for (const QChar c : giver)
        stem.append(forbidden(c) ? QLatin1Char('_') : c);
    stem = trimmedEnds(shortened(trimmedEnds(stem), MaxStemBytes));
    if (stem.isEmpty())
        return QStringLiteral("Giver");
    if (reservedOnWindows(stem))
        stem = stem.section(QLatin1Char('.'), 0, 0).trimmed() + QLatin1Char('_') +
               (stem.contains(QLatin1Char('.')) ? QLatin1Char('.') + stem.section(QLatin1Char('.'), 1) : QString());
    return stem;
}

} // namespace

QStringList slipFileNames(const QStringList& givers)
{
    QStringList names(givers.size());
    QSet<QString> taken;
    // A giver whose name is already a file name keeps it, whoever comes first: a name that had to be cleaned up, or
    // a second giver of the same name, must not take it away from them.
    QList<QString> stems(givers.size());
    for (qsizetype i = 0; i < givers.size(); ++i) {
        stems[i] = stemOf(givers.at(i));
        const QString plain = stems.at(i) + QStringLiteral(".pdf");
        if (stems.at(i) == givers.at(i) && !taken.contains(plain.toCaseFolded())) {
            taken.insert(plain.toCaseFolded());
            names[i] = plain;
        }
    }
    // Where each name's numbering goes on, so that many givers of one name cost no more than as many names.
    QHash<QString, int> next;
    for (qsizetype i = 0; i < givers.size(); ++i) {
        if (!names.at(i).isEmpty())
            continue;
        const QString& stem = stems.at(i);
        QString name = stem + QStringLiteral(".pdf");
        if (taken.contains(name.toCaseFolded())) {
            int& n = next[stem.toCaseFolded()];
            n = std::max(n, 2);
            while (taken.contains((name = stem + QStringLiteral(" (%1).pdf").arg(n)).toCaseFolded()))
                ++n;
        }
        taken.insert(name.toCaseFolded());
        names[i] = name;
    }
    return names;
}
