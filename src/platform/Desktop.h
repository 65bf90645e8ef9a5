#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class Printer;
class QWidget;

// The one seam between our windows and what the system shows or does on their behalf: message boxes, the input
// box, the random source (and, as the program grows, file dialogs, links, help and the printer). The program
// installs QtDesktop at start-up; tests install a scripted double that checks every prompt and answers it.
class Desktop
{
public:
    enum class Icon { None, Information, Question, Exclamation, Critical };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message {
        QString caption;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        // The whole of an argument the text had to shorten, offered under "Show Details..."; empty: no such part.
        QString details = {};

        friend bool operator==(const Message&, const Message&) = default;
    };

    // What an Open or Save As dialog shows when it opens.
    struct FileDialog {
        QString title;
        // Qt name filters such as "Text Files (*.txt)"; the first is selected when the dialog opens.
        QStringList filters;
        // The folder the dialog opens in; the file name box starts empty.
        QString folder;
        // Added by a Save As dialog to a name typed without an extension, before it asks about replacing a file, so
        // that it asks about the file really written. Empty: nothing is added.
        QString defaultSuffix = {};

        friend bool operator==(const FileDialog&, const FileDialog&) = default;
    };

    virtual ~Desktop() = default;

    // Shows a modal message box owned by `owner` and returns the button the user chose. Closing the box counts as
    // its Cancel or No button (OK when it has only that one).
    virtual Answer message(QWidget* owner, const Message& message) = 0;

    // Shows a modal input box pre-filled with `defaultText`. Returns the text on OK; an empty text when the user
    // cancels, the same as OK on an empty field, because callers treat both alike.
    virtual QString inputBox(QWidget* owner, const QString& prompt, const QString& caption,
                             const QString& defaultText) = 0;
    // Shows a modal box that asks for a password, hiding what is typed. Returns the text on OK (which may be empty);
    // nothing when the user cancels. The box keeps no copy once it has closed.
    virtual std::optional<QString> passwordBox(QWidget* owner, const QString& prompt, const QString& caption) = 0;

    // Shows a modal Open dialog that accepts only an existing file. Returns the file's full path, or an empty text
    // when the user cancels.
    virtual QString openFileName(QWidget* owner, const FileDialog& dialog) = 0;
    // Shows a modal Save As dialog that asks before replacing a file and before creating one, and adds no
    // extension but the dialog's default suffix. Returns the full path to save under, or an empty text when the user
    // cancels.
    virtual QString saveFileName(QWidget* owner, const FileDialog& dialog) = 0;
    // Shows a modal dialog that chooses an existing folder (its filters are not used). Returns the folder's full
    // path, or an empty text when the user cancels.
    virtual QString folderName(QWidget* owner, const FileDialog& dialog) = 0;

    // A uniform random 32-bit value: r = value / 2^32. Every call is an independent draw.
    virtual std::uint32_t random() = 0;

    // Links and help.
    // Opens `target`, a web address or a "mailto:" link, with the desktop's default program for its kind. Returns
    // a shell-style result: above 32 on success, 31 when the desktop has no program for the link's
    // kind, another value of 32 or less for any other failure. Shows nothing itself.
    virtual int openLink(QWidget* owner, const QString& target) = 0;
    // Opens the help file at its contents and index. False when the file is missing, unreadable or not a help
    // file; the caller shows nothing either way.
    virtual bool showHelp(QWidget* owner, const QString& helpFile) = 0;
    // The system's default printer, ready for a document; null when no printer is the default.
    virtual std::unique_ptr<Printer> defaultPrinter() = 0;
    // Whether any printer is installed, the default or not.
    virtual bool printersInstalled() = 0;
    // The standard print dialog, for a system with printers but no default one: the printer the user chose, ready
    // for a document, or null when the user cancelled.
    virtual std::unique_ptr<Printer> choosePrinter(QWidget* owner) = 0;

    // The Desktop the program's windows use. Never null once the application has installed one.
    static Desktop& current();
    // Installs `desktop` (not owned) and returns the one it replaces.
    static Desktop* install(Desktop* desktop);
};
