/*
 * Stores, lists and renames details per name; an empty detail removes the entry, so two sets
 * compare equal exactly when the same names hold the same details.
 */
#include "ParticipantDetails.h"

#include <algorithm>

void ParticipantDetails::set(const QString& name, const Detail& detail)
{
    if (detail.isEmpty())
        m_details.remove(name);
    else
        m_details.insert(name, detail);
}

QStringList ParticipantDetails::names() const
{
    QStringList names = m_details.keys();
    std::sort(names.begin(), names.end());
    return names;
}

ParticipantDetails ParticipantDetails::renamed(const QString& oldName, const QString& newName) const
{
    ParticipantDetails result = *this;
    // Returns an unchanged copy when there is nothing to move or the new name already has details.
    if (oldName == newName || !m_details.contains(oldName) || m_details.contains(newName))
        return result;
    result.m_details.insert(newName, result.m_details.take(oldName));
    return result;
}
