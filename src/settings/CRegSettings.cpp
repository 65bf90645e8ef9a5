#include "CRegSettings.h"

#include <QSettings>
#include <QVariant>

#include <memory>

const QString CRegSettings::DefaultCompany = QStringLiteral("Quillmere");
const QString CRegSettings::ProductName = QStringLiteral("Tinselpick");

namespace
{

// Where the unnamed value lives: QSettings maps "Default" to the registry key's unnamed value; other stores have
// no unnamed value, so it takes a name no setting of ours would use, the one the registry editor shows.
#ifdef Q_OS_WIN
const QString StoredDefaultKey = QStringLiteral("Default");
#else
const QString StoredDefaultKey = QStringLiteral("(Default)");
#endif

// How the store lists the unnamed value among a section's values: the registry, through QSettings, calls it ".".
bool isUnnamed(const QString& storedName)
{
#ifdef Q_OS_WIN
    if (storedName == QLatin1String("."))
        return true;
#endif
    return storedName == StoredDefaultKey;
}

QString storedKey(const QString& key)
{
    return key == CRegSettings::DefaultValueKey ? StoredDefaultKey : key;
}

// Texts, and numbers, which read as their decimal text; anything else (binary data, lists) is not a text.
bool isText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

void CRegSettings::Company(const QString& company)
{
    m_company = company.isEmpty() ? DefaultCompany : company.trimmed();
}

void CRegSettings::AppName(const QString& application)
{
    m_application = application.isEmpty() ? ProductName : application.trimmed();
}

QString CRegSettings::GetKeyPath(const QString& section) const
{
    QString path = QStringLiteral("Software\\") + m_company + QLatin1Char('\\') + m_application;
    if (!section.isEmpty())
        path += QLatin1Char('\\') + section;
    return path;
}

std::unique_ptr<QSettings> CRegSettings::openStore() const
{
#ifdef Q_OS_WIN
    auto store =
        std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + GetKeyPath({}), QSettings::NativeFormat);
#else
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, m_company, m_application);
#endif
    // Only the user's own values count: no machine-wide values show through.
    store->setFallbacksEnabled(false);
    return store;
}

QString CRegSettings::GetSetting(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto store = openStore();
    if (store->status() != QSettings::NoError)
        return defaultValue;
    store->beginGroup(section);
    const QVariant value = store->value(storedKey(key));
    if (!value.isValid() || !isText(value))
        return defaultValue;
    return value.toString();
}

bool CRegSettings::SaveSetting(const QString& section, const QString& key, const QString& setting)
{
    if (key.isEmpty())
        return false;
    const auto store = openStore();
    if (store->status() != QSettings::NoError || !store->isWritable())
        return false;
    store->beginGroup(section);
    store->setValue(storedKey(key), setting);
    store->endGroup();
    store->sync();
    return store->status() == QSettings::NoError;
}

bool CRegSettings::DeleteSetting(const QString& section, const QString& key)
{
    // Deleting with neither a section nor a key would wipe every setting of the program: not an operation we offer.
    if (section.isEmpty() && key.isEmpty())
        return false;
    const auto store = openStore();
    if (store->status() != QSettings::NoError || !store->isWritable())
        return false;
    if (key.isEmpty()) {
        if (!store->childGroups().contains(section))
            return false;
        store->remove(section);
    } else {
        store->beginGroup(section);
        const QString stored = storedKey(key);
        if (!store->contains(stored))
            return false;
        store->remove(stored);
        store->endGroup();
    }
    store->sync();
    return store->status() == QSettings::NoError;
}

QList<CRegSettings::Setting> CRegSettings::GetAllSettings(const QString& section) const
{
    QList<Setting> settings;
    const auto store = openStore();
    if (store->status() != QSettings::NoError)
        return settings;
    store->beginGroup(section);
    for (const QString& key : store->childKeys()) {
        const QVariant value = store->value(key);
        if (value.typeId() != QMetaType::QString)
            continue;
        settings.append({isUnnamed(key) ? QString() : key, value.toString()});
    }
    return settings;
}
