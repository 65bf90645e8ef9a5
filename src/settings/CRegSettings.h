#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class QSettings;

// The program's per-user settings: named texts grouped in sections, kept under a key made of a company and an
// application name, so every instance configured with the same two names reads and writes the same settings.
//
// Built on QSettings' native per-user store: on Windows that is HKEY_CURRENT_USER\Software\<company>\<application>
// with one subkey per section and string values; elsewhere the platform's own per-user settings file under the same
// company, application, section and key names. Every operation opens the store, does its work and lets go again;
// a failing store never reaches the user: reads fall back to the caller's default, writes and deletions report
// false.
class CRegSettings
{
public:
    // The section key's unnamed (default) value, in every operation that takes a key.
    static inline const QString DefaultValueKey = QStringLiteral("*");

    // One stored value: its name and its text.
    using Setting = std::pair<QString, QString>;

    QString Company() const { return m_company; }
    // Stores the text trimmed; an empty text restores the default company name.
    void Company(const QString& company);
    QString AppName() const { return m_application; }
    // Stores the text trimmed; an empty text restores the product name.
    void AppName(const QString& application);

    // The stored text, or `defaultValue` when the section or the value is missing or unreadable. A value stored as
    // an empty text reads as an empty text.
    QString GetSetting(const QString& section, const QString& key, const QString& defaultValue) const;
    // Stores the text, creating the section when needed; true when it reached the store.
    bool SaveSetting(const QString& section, const QString& key, const QString& setting);
    // With a key: deletes that value. With an empty key: deletes the whole section. True when something that
    // existed was deleted.
    bool DeleteSetting(const QString& section, const QString& key);
    // Every text value of the section, in the store's order; values of other types are left out. Empty when the
    // section is missing or holds no text value.
    QList<Setting> GetAllSettings(const QString& section) const;

    static const QString DefaultCompany;
    static const QString ProductName;

private:
    // The section's path below the user's root, the way the Windows registry spells it.
    QString GetKeyPath(const QString& section) const;
    std::unique_ptr<QSettings> openStore() const;

    QString m_company = DefaultCompany;
    QString m_application = ProductName;
};
