#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <random>

// The Desktop of the tests: every prompt must have been expected, in order, with its exact caption, text, icon and
// buttons; it is answered from the script. An unexpected prompt fails the running test and is answered with the
// box's "no" (Cancel, No or OK). Random values come from a queue the test filled, then from a fixed-seed generator.
class ScriptedDesktop : public Desktop
{
public:
    ScriptedDesktop();
    ~ScriptedDesktop() override;

    void expect(const Message& message, Answer answer);
    void expectInput(const QString& prompt, const QString& caption, const QString& defaultText, const QString& reply);
    // A password box with exactly `prompt` and `caption`, answered with `reply` (nothing: Cancel).
    void expectPassword(const QString& prompt, const QString& caption, const std::optional<QString>& reply);
    // An Open or Save As dialog showing exactly `dialog`, answered with `reply` (a path, or empty for Cancel).
    void expectOpenFile(const FileDialog& dialog, const QString& reply);
    void expectSaveFile(const FileDialog& dialog, const QString& reply);
    // A folder dialog showing exactly `dialog`, answered with `reply` (a folder, or empty for Cancel).
    void expectFolder(const FileDialog& dialog, const QString& reply);
    // What defaultPrinter() hands out from now on; without a factory the desktop has no printer.
    void setPrinters(std::function<std::unique_ptr<Printer>()> factory) { m_printers = std::move(factory); }
    // Printers installed but none the default: the print dialog hands out what `factory` makes when the user
    // chooses a printer there.
    void setPrintersWithoutDefault(std::function<std::unique_ptr<Printer>()> factory)
    {
        m_otherPrinters = std::move(factory);
    }
    // The print dialog, answered by choosing a printer (`choose`) or by Cancel.
    void expectPrintDialog(bool choose);
    // Queues r values (0 <= r < 1) for the next draws.
    void queueRandom(std::initializer_list<double> values);

    // Runs `step` whenever a message or input box opens, before it is answered: what a real box's event loop would
    // let happen while it is open.
    void whilePromptOpen(std::function<void()> step) { m_whilePromptOpen = std::move(step); }

    // Every message shown so far, expected or not.
    const QList<Message>& shown() const { return m_shown; }
    // Prompts that were expected but never came; empty when the script ran to its end.
    QStringList pending() const;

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

    // Links and help. Each link the program opens takes the next queued result; a link with none queued fails the
    // running test. Help always opens (or not, as set).
    void queueLinkResult(int result);
    const QStringList& openedLinks() const { return m_openedLinks; }
    void setHelpOpens(bool opens) { m_helpOpens = opens; }
    const QStringList& helpFilesShown() const { return m_helpFiles; }
    int openLink(QWidget* owner, const QString& target) override;
    bool showHelp(QWidget* owner, const QString& helpFile) override;

    static std::uint32_t fromDouble(double r);

private:
    enum class FileStep { None, Open, Save, Folder, Print };
    struct Step {
        bool isInput = false;
        bool isPassword = false;
        FileStep file = FileStep::None;
        FileDialog fileDialog;
        Message message;
        Answer answer = Answer::Ok;
        QString prompt;
        QString defaultText;
        QString reply;
        bool cancelled = false;
    };

    void expectFile(FileStep kind, const FileDialog& dialog, const QString& reply);
    QString fileName(FileStep kind, const FileDialog& dialog);

    Desktop* m_previous;
    std::deque<Step> m_script;
    QList<Message> m_shown;
    std::deque<std::uint32_t> m_random;
    std::function<std::unique_ptr<Printer>()> m_printers;
    std::function<std::unique_ptr<Printer>()> m_otherPrinters;
    std::mt19937 m_generator{20261213u};
    std::deque<int> m_linkResults;
    QStringList m_openedLinks;
    bool m_helpOpens = true;
    std::function<void()> m_whilePromptOpen;
    QStringList m_helpFiles;
};

// Fails the calling test when the script still has prompts that never came.
#define VERIFY_SCRIPT_DONE(desktop) QVERIFY2((desktop).pending().isEmpty(), qPrintable((desktop).pending().join("; ")))
