/*
 * Stands in for the program's Desktop during tests by replaying a queue of expected prompts. The
 * expect methods append Steps to m_script. Each prompt the program raises must match the front
 * Step exactly; that Step is then popped and its stored answer returned. A mismatch records a
 * QTest failure, leaves the script as it was and returns a refusing answer, so pending() still
 * lists the unmet step for VERIFY_SCRIPT_DONE. Links and random numbers draw from their own
 * queues, and printers come from factories the test sets.
 */
#include "ScriptedDesktop.h"

#include "printing/Printer.h"

#include <QTest>

#include <cmath>

namespace
{

// Puts a file dialog's fields on one line for failure messages and pending(). Filters are joined
// with ";;", the separator Qt filter strings use.
QString describe(const Desktop::FileDialog& dialog)
{
    return QStringLiteral("\"%1\" filters \"%2\" in \"%3\" adding \"%4\"")
        .arg(dialog.title, dialog.filters.join(";;"), dialog.folder, dialog.defaultSuffix);
}

QString describe(const Desktop::Message& message)
{
    // Icon and buttons print as their enum numbers, and the details part appears only when details
    // are set.
    return QStringLiteral("[%1] \"%2\" (icon %3, buttons %4)%5")
        .arg(message.caption, message.text)
        .arg(int(message.icon))
        .arg(int(message.buttons))
        .arg(message.details.isEmpty() ? QString() : QStringLiteral(" details \"%1\"").arg(message.details));
}

// Picks the answer that declines a box with the given buttons: Ok for an OK-only box, No for
// Yes/No, and Cancel for every other set.
Desktop::Answer refusal(Desktop::Buttons buttons)
{
    switch (buttons) {
    case Desktop::Buttons::Ok:
        return Desktop::Answer::Ok;
    case Desktop::Buttons::YesNo:
        return Desktop::Answer::No;
    default:
        return Desktop::Answer::Cancel;
    }
}

} // namespace

// Desktop::install returns the desktop it replaces, which is kept here so the destructor can put
// it back; nested ScriptedDesktops must therefore be destroyed in the reverse order they were
// made.
ScriptedDesktop::ScriptedDesktop() : m_previous(Desktop::install(this)) {}

ScriptedDesktop::~ScriptedDesktop()
{
    Desktop::install(m_previous);
}

void ScriptedDesktop::expect(const Message& message, Answer answer)
{
    Step step;
    step.message = message;
    step.answer = answer;
    m_script.push_back(step);
}

// Input steps keep the caption in message.caption, so inputBox, passwordBox and pending() read the
// caption from the same field for every kind of step.
void ScriptedDesktop::expectInput(const QString& prompt, const QString& caption, const QString& defaultText,
                                  const QString& reply)
{
    Step step;
    step.isInput = true;
    step.message.caption = caption;
    step.prompt = prompt;
    step.defaultText = defaultText;
    step.reply = reply;
    m_script.push_back(step);
}

void ScriptedDesktop::expectPassword(const QString& prompt, const QString& caption, const std::optional<QString>& reply)
{
    Step step;
    step.isInput = true;
    step.isPassword = true;
    step.message.caption = caption;
    step.prompt = prompt;
    // A missing reply means Cancel: reply is left empty, and cancelled makes passwordBox return
    // nullopt rather than an empty string.
    step.reply = reply.value_or(QString());
    step.cancelled = !reply.has_value();
    m_script.push_back(step);
}

// Shared by the three file-dialog expectations; only the kind differs, and fileName() demands the
// same kind back.
void ScriptedDesktop::expectFile(FileStep kind, const FileDialog& dialog, const QString& reply)
{
    Step step;
    step.file = kind;
    step.fileDialog = dialog;
    step.reply = reply;
    m_script.push_back(step);
}

void ScriptedDesktop::expectOpenFile(const FileDialog& dialog, const QString& reply)
{
    expectFile(FileStep::Open, dialog, reply);
}

void ScriptedDesktop::expectSaveFile(const FileDialog& dialog, const QString& reply)
{
    expectFile(FileStep::Save, dialog, reply);
}

void ScriptedDesktop::expectFolder(const FileDialog& dialog, const QString& reply)
{
    expectFile(FileStep::Folder, dialog, reply);
}

void ScriptedDesktop::queueRandom(std::initializer_list<double> values)
{
    for (double value : values)
        m_random.push_back(fromDouble(value));
}

// Scales r from [0, 1) to the full 32-bit range by multiplying by 2^32 and truncating. For
// example, 0.5 gives 2147483648 and 0.25 gives 1073741824; the header limits r to below 1.
std::uint32_t ScriptedDesktop::fromDouble(double r)
{
    return std::uint32_t(std::ldexp(r, 32));
}

QStringList ScriptedDesktop::pending() const
{
    QStringList list;
    for (const Step& step : m_script) {
        // Print is tested first, and password before input, because a password step also has
        // isInput set. The list keeps script order, so its first entry describes m_script.front().
        if (step.file == FileStep::Print)
            list.append(QStringLiteral("print dialog"));
        else if (step.file != FileStep::None)
            list.append((step.file == FileStep::Open   ? QStringLiteral("open dialog ")
                         : step.file == FileStep::Save ? QStringLiteral("save dialog ")
                                                       : QStringLiteral("folder dialog ")) +
                        describe(step.fileDialog));
        else
            list.append(step.isPassword
                            ? QStringLiteral("password box [%1] \"%2\"").arg(step.message.caption, step.prompt)
                        : step.isInput ? QStringLiteral("input box [%1] \"%2\"").arg(step.message.caption, step.prompt)
                                       : describe(step.message));
    }
    // Link results are listed after all prompts, so an unused queued link result also keeps
    // pending() non-empty.
    for (int result : m_linkResults)
        list.append(QStringLiteral("a link to answer %1").arg(result));
    return list;
}

Desktop::Answer ScriptedDesktop::message(QWidget*, const Message& message)
{
    // The hook runs before the check and before the message is recorded, so anything it causes
    // happens while the box would be open.
    if (m_whilePromptOpen)
        m_whilePromptOpen();
    // Recorded even when unexpected, so shown() holds every message.
    m_shown.append(message);
    // The front step must be a plain message step: input, password, file and print steps are
    // rejected even if their message fields happen to match.
    if (m_script.empty() || m_script.front().isInput || m_script.front().file != FileStep::None ||
        !(m_script.front().message == message)) {
        // pending() lists m_script first, so its first entry is the front step the program should
        // have raised.
        const QString expected = m_script.empty() ? QStringLiteral("nothing") : pending().constFirst();
        QTest::qFail(
            qPrintable(QStringLiteral("unexpected message box %1; expected %2").arg(describe(message), expected)),
            __FILE__, __LINE__);
        // The step is not popped on failure, so later prompts keep failing against it and cleanup
        // still reports it.
        return refusal(message.buttons);
    }
    const Answer answer = m_script.front().answer;
    m_script.pop_front();
    return answer;
}

QString ScriptedDesktop::inputBox(QWidget*, const QString& prompt, const QString& caption, const QString& defaultText)
{
    if (m_whilePromptOpen)
        m_whilePromptOpen();
    // Password steps also carry isInput, so isPassword must be excluded here; an input box matches
    // only on exact prompt, caption and default text.
    if (m_script.empty() || !m_script.front().isInput || m_script.front().isPassword ||
        m_script.front().prompt != prompt || m_script.front().message.caption != caption ||
        m_script.front().defaultText != defaultText) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("unexpected input box [%1] \"%2\" default \"%3\"").arg(caption, prompt, defaultText)),
            __FILE__, __LINE__);
        return {};
    }
    const QString reply = m_script.front().reply;
    m_script.pop_front();
    return reply;
}

std::optional<QString> ScriptedDesktop::passwordBox(QWidget*, const QString& prompt, const QString& caption)
{
    if (m_whilePromptOpen)
        m_whilePromptOpen();
    if (m_script.empty() || !m_script.front().isPassword || m_script.front().prompt != prompt ||
        m_script.front().message.caption != caption) {
        const QString expected = m_script.empty() ? QStringLiteral("nothing") : pending().constFirst();
        QTest::qFail(
            qPrintable(
                QStringLiteral("unexpected password box [%1] \"%2\"; expected %3").arg(caption, prompt, expected)),
            __FILE__, __LINE__);
        return std::nullopt;
    }
    // Copied before popping because both the cancelled flag and the reply are read afterwards.
    const Step step = m_script.front();
    m_script.pop_front();
    if (step.cancelled)
        return std::nullopt;
    return step.reply;
}

QString ScriptedDesktop::openFileName(QWidget*, const FileDialog& dialog)
{
    return fileName(FileStep::Open, dialog);
}

QString ScriptedDesktop::saveFileName(QWidget*, const FileDialog& dialog)
{
    return fileName(FileStep::Save, dialog);
}

QString ScriptedDesktop::folderName(QWidget*, const FileDialog& dialog)
{
    return fileName(FileStep::Folder, dialog);
}

// File dialogs do not run the whilePromptOpen hook. They match on kind and on the whole
// FileDialog, and an empty reply is returned as it is, standing for Cancel.
QString ScriptedDesktop::fileName(FileStep kind, const FileDialog& dialog)
{
    if (m_script.empty() || m_script.front().file != kind || !(m_script.front().fileDialog == dialog)) {
        const QString expected = m_script.empty() ? QStringLiteral("nothing") : pending().constFirst();
        QTest::qFail(qPrintable(QStringLiteral("unexpected %1 dialog %2; expected %3")
                                    .arg(kind == FileStep::Open   ? QStringLiteral("open")
                                         : kind == FileStep::Save ? QStringLiteral("save")
                                                                  : QStringLiteral("folder"),
                                         describe(dialog), expected)),
                     __FILE__, __LINE__);
        return {};
    }
    const QString reply = m_script.front().reply;
    m_script.pop_front();
    return reply;
}

std::uint32_t ScriptedDesktop::random()
{
    // Queued values are used first, in order. Once the queue is empty, the generator with its
    // fixed seed takes over, so draws are the same on every run.
    if (m_random.empty())
        return std::uint32_t(m_generator());
    const std::uint32_t value = m_random.front();
    m_random.pop_front();
    return value;
}

void ScriptedDesktop::queueLinkResult(int result)
{
    m_linkResults.push_back(result);
}

int ScriptedDesktop::openLink(QWidget*, const QString& target)
{
    m_openedLinks.append(target);
    if (m_linkResults.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected link \"%1\"").arg(target)), __FILE__, __LINE__);
        // Returns 2 after failing the test, without consuming any queued result.
        return 2;
    }
    const int result = m_linkResults.front();
    m_linkResults.pop_front();
    return result;
}

bool ScriptedDesktop::showHelp(QWidget*, const QString& helpFile)
{
    m_helpFiles.append(helpFile);
    // Every requested help file is recorded, and the answer is the same for each.
    return m_helpOpens;
}

std::unique_ptr<Printer> ScriptedDesktop::defaultPrinter()
{
    // Without a factory there is no default printer; each call builds a new printer from the
    // factory.
    return m_printers ? m_printers() : nullptr;
}

bool ScriptedDesktop::printersInstalled()
{
    // Either factory counts, so printers can be installed while defaultPrinter() still returns
    // nullptr.
    return m_printers || m_otherPrinters;
}

void ScriptedDesktop::expectPrintDialog(bool choose)
{
    Step step;
    step.file = FileStep::Print;
    step.answer = choose ? Answer::Ok : Answer::Cancel;
    m_script.push_back(step);
}

std::unique_ptr<Printer> ScriptedDesktop::choosePrinter(QWidget*)
{
    // The print dialog matches only a Print step; a message, input or file step at the front fails
    // here.
    if (m_script.empty() || m_script.front().file != FileStep::Print) {
        const QString expected = m_script.empty() ? QStringLiteral("nothing") : pending().constFirst();
        QTest::qFail(qPrintable(QStringLiteral("unexpected print dialog; expected %1").arg(expected)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    const bool chosen = m_script.front().answer == Answer::Ok;
    m_script.pop_front();
    if (!chosen)
        return nullptr;
    // Choosing a printer prefers the non-default factory and falls back to the default one; with
    // neither set, the choice still yields nullptr.
    if (m_otherPrinters)
        return m_otherPrinters();
    return m_printers ? m_printers() : nullptr;
}
