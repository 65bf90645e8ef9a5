#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What the organiser knows of each participant besides the name: an e-mail address and a few lines of wishes. Keyed
// by the exact name, so every copy of a name shares one set of details; a name with neither detail has no entry.
// Details of a name that has left the exchange are kept, as exclusions are, so that the name brings them back.
class ParticipantDetails
{
public:
    struct Detail {
        QString email;
        QString wishes;

        bool isEmpty() const { return email.isEmpty() && wishes.isEmpty(); }
        friend bool operator==(const Detail&, const Detail&) = default;
    };

    // The longest wishes text taken: a few lines for a slip, not a letter.
    static constexpr int MaxWishesLength = 1000;

    bool isEmpty() const { return m_details.isEmpty(); }
    qsizetype size() const { return m_details.size(); }
    Detail of(const QString& name) const { return m_details.value(name); }
    QString emailOf(const QString& name) const { return m_details.value(name).email; }
    QString wishesOf(const QString& name) const { return m_details.value(name).wishes; }
    // Stores `detail` for `name`; an empty detail removes the entry.
    void set(const QString& name, const Detail& detail);
    // The names that have details, sorted, so that whatever lists them lists them the same way every time.
    QStringList names() const;
    // The same details with `oldName`'s moved to `newName`. A new name that already has details of its own keeps
    // them: a rename onto someone else's name must not overwrite that person's address.
    ParticipantDetails renamed(const QString& oldName, const QString& newName) const;

    friend bool operator==(const ParticipantDetails&, const ParticipantDetails&) = default;

private:
    QHash<QString, Detail> m_details;
};
