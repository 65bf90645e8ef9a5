#pragma once

#include "settings/CRegSettings.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTest>

// The settings store as the program configures it for itself.
inline CRegSettings programSettings()
{
    CRegSettings settings;
    settings.Company(QStringLiteral("Quillmere"));
    settings.AppName(QStringLiteral("Tinselpick"));
    return settings;
}

// The file behind the program's settings store; in test mode it lies in the test location.
inline QString programStoreFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quillmere"),
                     QStringLiteral("Tinselpick"))
        .fileName();
}

// "Last Used Folder" as a fresh CRegSettings reads it, "<none>" when nothing is stored.
inline QString lastUsedFolder()
{
    return CRegSettings().GetSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"),
                                     QStringLiteral("<none>"));
}

// A file's bytes, or "<unreadable>" so that a comparison shows the failure.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
