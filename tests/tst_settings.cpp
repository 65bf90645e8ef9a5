/*
 * Checks CRegSettings against the program's per-user store, which the tests read and write
 * directly through QSettings with the same format, scope and names, and then compare with what
 * CRegSettings reports. initTestCase switches on QStandardPaths test mode and stops the run unless
 * programStoreIsThrowaway holds. init and cleanup both wipe the store, so each test starts from an
 * account with nothing saved. The cases cover name trimming, defaults for missing values,
 * instances sharing one store, the unnamed value "*", deletion, non-text values and a store that
 * cannot be opened.
 */
#include "StoreAndFiles.h"
#include "settings/CRegSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace
{

// Tests take their CRegSettings from here so that they address the same store that rawStore opens
// and cleanup wipes.
CRegSettings configured()
{
    return programSettings();
}

// The program's store as the system keeps it, read behind CRegSettings' back.
std::unique_ptr<QSettings> rawStore()
{
    // Without this, QSettings would also consult the organisation-wide and system-wide stores, and
    // childGroups, childKeys and value could report entries this application never wrote.
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Quillmere", "Tinselpick");
    store->setFallbacksEnabled(false);
    return store;
}

// Whether the store holds anything at all: its file, or on Windows its registry key.
bool storeExists()
{
#ifdef Q_OS_WIN
    const auto store = rawStore();
    // A key with no groups and no values counts as absent, which is also what cleanup's clear()
    // leaves behind.
    return !store->childGroups().isEmpty() || !store->childKeys().isEmpty();
#else
    return QFile::exists(rawStore()->fileName());
#endif
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesAreTrimmedAndEmptyMeansDefault_data();
    void namesAreTrimmedAndEmptyMeansDefault();
    void freshAccountReadsDefaultsAndFirstSaveCreatesTheSection();
    void emptyValueIsNotAMissingValue();
    void missingSectionOrValueGivesTheDefault_data();
    void missingSectionOrValueGivesTheDefault();
    void instancesMeetInTheStore();
    void unnamedValue();
    void deleteValueOrSection();
    void allSettingsKeepsOnlyTexts();
    void nonTextValuesReadAsDefault();
    void brokenStoreNeverStopsTheProgram();

private:
    // Path the store reports, read once after test mode is on; cleanup deletes whatever stands
    // there.
    QString m_storeFile;
};

void TestSettings::initTestCase()
{
    // This must come before fileName is read, so the path taken next already lies under the test
    // locations; QVERIFY2 prints that path if the store is refused.
    QStandardPaths::setTestModeEnabled(true);
    m_storeFile = rawStore()->fileName();
    QVERIFY2(programStoreIsThrowaway(), qPrintable(m_storeFile));
}

void TestSettings::init()
{
    // Cleaning before each test as well removes anything left over from a run that stopped early.
    cleanup();
}

void TestSettings::cleanup()
{
#ifdef Q_OS_WIN
    // The store is the registry key, not a file.
    rawStore()->clear();
    // On Windows m_storeFile names a registry path, so the file removal below must not run.
    return;
#endif
    QFileInfo info(m_storeFile);
    // brokenStoreNeverStopsTheProgram leaves a folder at the file's path, and QFile::remove does
    // not delete folders.
    if (info.isDir())
        QDir(m_storeFile).removeRecursively();
    else
        QFile::remove(m_storeFile);
}

void TestSettings::namesAreTrimmedAndEmptyMeansDefault_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("application");

    QTest::newRow("as given") << "Acme"
                              << "Acme"
                              << "Acme";
    QTest::newRow("trimmed") << "  Acme Ltd \t"
                             << "Acme Ltd"
                             << "Acme Ltd";
    // An empty name falls back differently for each setter: the company becomes DefaultCompany,
    // but the application becomes "Tinselpick".
    QTest::newRow("empty") << "" << CRegSettings::DefaultCompany << "Tinselpick";
}

void TestSettings::namesAreTrimmedAndEmptyMeansDefault()
{
    QFETCH(QString, given);
    QFETCH(QString, company);
    QFETCH(QString, application);

    // Setting other names first shows that the given name replaces one already set, rather than
    // merely matching the initial value.
    CRegSettings settings;
    settings.Company("Someone");
    settings.AppName("Something");
    settings.Company(given);
    settings.AppName(given);
    QCOMPARE(settings.Company(), company);
    QCOMPARE(settings.AppName(), application);
}

void TestSettings::freshAccountReadsDefaultsAndFirstSaveCreatesTheSection()
{
    CRegSettings settings = configured();
    QCOMPARE(settings.GetSetting("Options", "Show splash", "1"), QString("1"));
    QCOMPARE(settings.GetSetting("Options", "Last Used Folder", "/opt/tinselpick"), QString("/opt/tinselpick"));
    // Reading a missing value must not write its default back.
    QVERIFY(!storeExists()); // reading creates nothing

    QVERIFY(settings.SaveSetting("Options", "Last Used Folder", "/home/ann/names.txt"));
    QVERIFY(storeExists());
    const auto store = rawStore();
    QCOMPARE(store->childGroups(), QStringList{"Options"});
    QCOMPARE(store->value("Options/Last Used Folder").toString(), QString("/home/ann/names.txt"));
    QCOMPARE(settings.GetSetting("Options", "Last Used Folder", "/opt/tinselpick"), QString("/home/ann/names.txt"));
}

void TestSettings::emptyValueIsNotAMissingValue()
{
    CRegSettings settings = configured();
    QVERIFY(settings.SaveSetting("Options", "Show splash", ""));
    // A value saved as "" reads back as "", not as the default "1".
    QCOMPARE(settings.GetSetting("Options", "Show splash", "1"), QString(""));
}

void TestSettings::missingSectionOrValueGivesTheDefault_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("missing section") << "Elsewhere"
                                     << "Show splash";
    QTest::newRow("missing value") << "Options"
                                   << "Window position";
#ifndef Q_OS_WIN
    // The registry ignores the case of names, as Windows does everywhere; the settings file does not.
    QTest::newRow("names are exact") << "Options"
                                     << "show splash";
#endif
}

void TestSettings::missingSectionOrValueGivesTheDefault()
{
    QFETCH(QString, section);
    QFETCH(QString, key);

    CRegSettings settings = configured();
    // The save makes both the store and the "Options" section exist, so each row tests a miss
    // inside a real store.
    QVERIFY(settings.SaveSetting("Options", "Show splash", "0"));
    QCOMPARE(settings.GetSetting(section, key, "fallback"), QString("fallback"));
}

void TestSettings::instancesMeetInTheStore()
{
    CRegSettings mainWindow = configured();
    CRegSettings dialog = configured();
    QVERIFY(dialog.SaveSetting("Options", "Last Used Folder", "/tmp/a.txt"));
    QCOMPARE(mainWindow.GetSetting("Options", "Last Used Folder", ""), QString("/tmp/a.txt"));
    QVERIFY(mainWindow.SaveSetting("Options", "Last Used Folder", "/tmp/b.txt"));
    QCOMPARE(dialog.GetSetting("Options", "Last Used Folder", ""), QString("/tmp/b.txt")); // last write wins

    CRegSettings otherProduct = configured();
    // Changing AppName points this instance at another application's store, which has none of
    // Tinselpick's values.
    otherProduct.AppName("Other");
    QCOMPARE(otherProduct.GetSetting("Options", "Last Used Folder", "none"), QString("none"));
}

void TestSettings::unnamedValue()
{
    CRegSettings settings = configured();
    QVERIFY(settings.SaveSetting("Options", "*", "unnamed"));
    QVERIFY(settings.SaveSetting("Options", "Show splash", "1"));
    QCOMPARE(settings.GetSetting("Options", "*", "none"), QString("unnamed"));
    // The unnamed value is listed with an empty name, ahead of the named values.
    QCOMPARE(settings.GetAllSettings("Options"), (QList<CRegSettings::Setting>{{"", "unnamed"}, {"Show splash", "1"}}));

    // Deleting "*" removes only the unnamed value; the next check shows "Show splash" survives.
    QVERIFY(settings.DeleteSetting("Options", "*"));
    QCOMPARE(settings.GetSetting("Options", "*", "none"), QString("none"));
    QCOMPARE(settings.GetSetting("Options", "Show splash", "none"), QString("1"));
}

void TestSettings::deleteValueOrSection()
{
    CRegSettings settings = configured();
    // DeleteSetting reports false when there was nothing to remove.
    QVERIFY(!settings.DeleteSetting("Options", "Show splash")); // nothing to delete yet
    QVERIFY(settings.SaveSetting("Options", "Show splash", "0"));
    QVERIFY(settings.SaveSetting("Options", "Last Used Folder", "/tmp/x.txt"));
    QVERIFY(settings.SaveSetting("Other", "Kept", "yes"));

    QVERIFY(settings.DeleteSetting("Options", "Show splash"));
    QCOMPARE(settings.GetSetting("Options", "Show splash", "1"), QString("1"));
    QCOMPARE(settings.GetSetting("Options", "Last Used Folder", ""), QString("/tmp/x.txt"));

    // An empty key deletes the whole section; deleting it a second time therefore returns false.
    QVERIFY(settings.DeleteSetting("Options", ""));
    QCOMPARE(settings.GetAllSettings("Options"), QList<CRegSettings::Setting>{});
    QVERIFY(!rawStore()->childGroups().contains("Options"));
    QVERIFY(!settings.DeleteSetting("Options", ""));
    QCOMPARE(settings.GetSetting("Other", "Kept", ""), QString("yes"));

    QVERIFY(!settings.DeleteSetting("", "")); // never everything at once
    QCOMPARE(settings.GetSetting("Other", "Kept", ""), QString("yes"));
}

void TestSettings::allSettingsKeepsOnlyTexts()
{
    CRegSettings settings = configured();
    QCOMPARE(settings.GetAllSettings("Options"), QList<CRegSettings::Setting>{});
    {
        const auto store = rawStore();
        // Non-text values written behind CRegSettings' back are left out of GetAllSettings, so the
        // list stays empty.
        store->setValue("Options/Blob", QByteArray("\x01\x02", 2));
        store->setValue("Options/Size", QSize(3, 4));
    }
    QCOMPARE(settings.GetAllSettings("Options"), QList<CRegSettings::Setting>{});

    QVERIFY(settings.SaveSetting("Options", "Show splash", "1"));
    QVERIFY(settings.SaveSetting("Options", "Last Used Folder", "C:\\Names\\list.txt"));
    // The values were saved as "Show splash" then "Last Used Folder", but they are listed as "Last
    // Used Folder" first.
    QCOMPARE(settings.GetAllSettings("Options"),
             (QList<CRegSettings::Setting>{{"Last Used Folder", "C:\\Names\\list.txt"}, {"Show splash", "1"}}));
}

void TestSettings::nonTextValuesReadAsDefault()
{
    {
        const auto store = rawStore();
        store->setValue("Options/Blob", QByteArray("\x01\x02", 2));
    }
    CRegSettings settings = configured();
    // A value whose stored type is not text is treated as missing, so the default is returned.
    QCOMPARE(settings.GetSetting("Options", "Blob", "fallback"), QString("fallback"));
}

void TestSettings::brokenStoreNeverStopsTheProgram()
{
#ifdef Q_OS_WIN
    QSKIP("the registry has no file that could be replaced by a folder");
#endif
    // A folder where the settings file should be: nothing can be read from it or written to it.
    QVERIFY(QDir().mkpath(m_storeFile));
    CRegSettings settings = configured();
    QCOMPARE(settings.GetSetting("Options", "Show splash", "1"), QString("1"));
    QVERIFY(!settings.SaveSetting("Options", "Show splash", "0"));
    QVERIFY(!settings.DeleteSetting("Options", ""));
    QCOMPARE(settings.GetAllSettings("Options"), QList<CRegSettings::Setting>{});
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
