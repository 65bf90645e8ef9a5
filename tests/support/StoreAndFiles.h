#pragma once

#include "settings/CRegSettings.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

// "Zoë" as the program writes it into a text file: in the system's 8-bit encoding, which is UTF-8 on Linux and the
// ANSI code page on Windows (1252 under Wine, as the Windows tests run).
#ifdef Q_OS_WIN
inline const QByteArray ZoeInSystemEncoding("Zo\xEB");
#else
inline const QByteArray ZoeInSystemEncoding("Zo\xC3\xAB");
#endif

// Forgets every setting of the program: its settings file in the test location, or on Windows its registry key.
inline void clearProgramStore()
{
#ifdef Q_OS_WIN
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quillmere"), QStringLiteral("Tinselpick"))
        .clear();
#else
    QFile::remove(programStoreFile());
#endif
}

// Whether the program's settings store may be written by a test without touching a real user's settings: a file in
// the test location, or on Windows a registry that belongs to a throwaway Wine prefix (Windows has no test
// location for the registry).
inline bool programStoreIsThrowaway()
{
#ifdef Q_OS_WIN
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return programStoreFile().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
#endif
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
