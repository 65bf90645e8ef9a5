#pragma once

#include "Desktop.h"

#include <QPointer>

#include <random>

class HelpViewer;

// The Desktop of the running program: Qt's message and input dialogs and a generator seeded once from the system's
// entropy source mixed with the clock.
class QtDesktop : public Desktop
{
public:
    QtDesktop();

    Answer message(QWidget* owner, const Message& message) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& caption,
                     const QString& defaultText) override;
    std::optional<QString> passwordBox(QWidget* owner, const QString& prompt, const QString& caption) override;
    QString openFileName(QWidget* owner, const FileDialog& dialog) override;
    QString saveFileName(QWidget* owner, const FileDialog& dialog) override;
    QString folderName(QWidget* owner, const FileDialog& dialog) override;
    std::uint32_t random() override;
    std::unique_ptr<Printer> defaultPrinter() override;
    bool printersInstalled() override;
    std::unique_ptr<Printer> choosePrinter(QWidget* owner) override;

    int openLink(QWidget* owner, const QString& target) override;
    bool showHelp(QWidget* owner, const QString& helpFile) override;

private:
    std::mt19937 m_generator;
    // The help window stays open beside the program until closed; asking for help again replaces it.
    QPointer<HelpViewer> m_help;
};
