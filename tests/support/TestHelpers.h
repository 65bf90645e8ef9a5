#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "StoreAndFiles.h"
#include "forms/Form2.h"

#include <functional>

// Runs `step` on the modal dialog of type Dialog as soon as the event loop opens it, then closes whatever is
// still open, so a failing step can never leave a test waiting on exec().
template <typename Dialog> void whenModal(std::function<void(Dialog*)> step)
{
    QTimer::singleShot(0, [step] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal.data());
        if (dialog == nullptr)
            QTest::qFail("the expected dialog did not open", __FILE__, __LINE__);
        else
            step(dialog);
        if (auto* leftover = qobject_cast<QDialog*>(modal.data()); leftover && leftover->isVisible())
            leftover->reject();
    });
}

// Runs a command of a window by its action's name, as a menu click would.
inline void trigger(QObject* window, const char* action)
{
    auto* found = window->findChild<QAction*>(QLatin1String(action));
    QVERIFY2(found, action);
    found->trigger();
}

// Whether a named command (action or button) of a window is enabled.
inline bool enabled(QObject* window, const QString& name)
{
    if (auto* action = window->findChild<QAction*>(name))
        return action->isEnabled();
    if (auto* button = window->findChild<QAbstractButton*>(name))
        return button->isEnabled();
    qFatal("no command named %s", qPrintable(name));
}

// Lets the first giver of the pool pick, `count` times, the way the pick dialog does.
inline void pickFirstGivers(Form2* window, int count)
{
    for (int i = 0; i < count; ++i) {
        window->session().selectGiver(0);
        QVERIFY(window->pick());
    }
}

// Switches the start-up screen off in the test store, so that Form_Load returns without waiting on a modal window.
// Call after QStandardPaths::setTestModeEnabled(true).
inline void switchOffStartupScreen()
{
    CRegSettings settings = programSettings();
    QVERIFY(settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Show splash"), QStringLiteral("0")));
}

// Whether any page of the PDF at `path` shows colour (a picture of a colour emoji, say) rather than only black and
// greys, as poppler's pdftoppm draws it; false also when it cannot be drawn.
inline bool pdfShowsColour(const QString& path)
{
    const QString prefix = path + QStringLiteral(".page");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), path, prefix});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return false;
    const QFileInfo prefixInfo(prefix);
    const QStringList pages =
        QDir(prefixInfo.absolutePath()).entryList({prefixInfo.fileName() + QStringLiteral("*.png")}, QDir::Files);
    bool colour = false;
    for (const QString& page : pages) {
        const QImage image(prefixInfo.absoluteDir().filePath(page));
        for (int y = 0; y < image.height() && !colour; ++y) {
            for (int x = 0; x < image.width() && !colour; ++x) {
                const QColor c = image.pixelColor(x, y);
                colour = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
            }
        }
        QFile::remove(prefixInfo.absoluteDir().filePath(page));
    }
    return colour;
}
