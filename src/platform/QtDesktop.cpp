#include "QtDesktop.h"

#include "printing/Printer.h"
#include "printing/SystemPrinters.h"
#include "session/Session.h"
#include "shell/HelpViewer.h"
#include "shell/SystemShell.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <limits>

namespace
{

QMessageBox::Icon toQt(Desktop::Icon icon)
{
    switch (icon) {
    case Desktop::Icon::Information:
        return QMessageBox::Information;
    case Desktop::Icon::Question:
        return QMessageBox::Question;
    case Desktop::Icon::Exclamation:
        return QMessageBox::Warning;
    case Desktop::Icon::Critical:
        return QMessageBox::Critical;
    case Desktop::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A file name typed with blanks before or after it means the name without them, as on any desktop whose file names
// cannot end in a blank. The name is trimmed before the dialog judges it, so that "must exist" and "replace?" are
// asked about the file that will really be used.
class TrimmingFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const QString trimmed = name->text().trimmed();
            if (trimmed != name->text())
                name->setText(trimmed);
        }
        QFileDialog::accept();
    }
};

// The chosen path with the blanks around its file name taken off, for a dialog that did not let us do it first.
QString trimmedFileName(const QString& path)
{
    const QFileInfo info(path.trimmed());
    const QString name = info.fileName().trimmed();
    return name.isEmpty() ? QString() : QDir(info.path()).filePath(name);
}

// Qt's file dialog keeps a state of its own (its last folder, its view) under the "QtProject" name as it closes,
// outside the program's settings, where no uninstaller knows to look. The program keeps its own last folder, so
// the dialog's state is taken away again when nothing of Qt's was kept there before. Declared before the dialog,
// it outlives it: the dialog writes its state as it is destroyed.
class DialogStateGuard
{
public:
    DialogStateGuard() : m_hadState(QSettings(QSettings::UserScope, qtProject()).childGroups().contains(group())) {}
    ~DialogStateGuard()
    {
        if (m_hadState)
            return;
        QSettings settings(QSettings::UserScope, qtProject());
        settings.remove(group());
    }
    DialogStateGuard(const DialogStateGuard&) = delete;
    DialogStateGuard& operator=(const DialogStateGuard&) = delete;

private:
    static QString group() { return QStringLiteral("FileDialog"); }
    static QString qtProject() { return QStringLiteral("QtProject"); }
    bool m_hadState;
};

void prepare(QFileDialog& dialog, const Desktop::FileDialog& request)
{
    dialog.setWindowTitle(request.title);
    dialog.setDirectory(request.folder);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.filters.constFirst());
    dialog.setDefaultSuffix(request.defaultSuffix);
}

// Windows' own Save dialog appends an extension to a name typed without one whenever it has a default extension,
// and Qt gives it one from the first name filter that has a suffix when the caller gives none: a typed "names"
// would be saved as "names.txt". A save that must keep the name as typed uses Qt's own dialog there instead, with
// the same filters; a save with a default suffix (".pdf") keeps the native dialog, which adds just that.
bool nativeDialogAddsSuffix(const Desktop::FileDialog& request)
{
    if (QGuiApplication::platformName() != QLatin1String("windows") || !request.defaultSuffix.isEmpty())
        return false;
    return std::any_of(request.filters.cbegin(), request.filters.cend(),
                       [](const QString& filter) { return filter.contains(QLatin1String("*.")); });
}

} // namespace

QtDesktop::QtDesktop()
{
    std::random_device entropy;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), std::uint32_t(now), std::uint32_t(now >> 32)};
    m_generator.seed(seed);
}

Desktop::Answer QtDesktop::message(QWidget* owner, const Message& message)
{
    QMessageBox box(toQt(message.icon), message.caption, QString(), QMessageBox::NoButton, owner);
    // Messages quote names and paths, which must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);
    // Shown as plain text too: it holds the same names.
    if (!message.details.isEmpty())
        box.setDetailedText(message.details);
    switch (message.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return message.buttons == Buttons::Ok      ? Answer::Ok
               : message.buttons == Buttons::YesNo ? Answer::No
                                                   : Answer::Cancel;
    }
}

QString QtDesktop::inputBox(QWidget* owner, const QString& prompt, const QString& caption, const QString& defaultText)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    if (auto* label = dialog.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The input box only ever edits a name: it takes one as typed or pasted, up to the longest name the program
    // takes anywhere. The limit goes before the text, which it would otherwise cut.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(Session::MaxNameLength);
    dialog.setTextValue(defaultText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

std::optional<QString> QtDesktop::passwordBox(QWidget* owner, const QString& prompt, const QString& caption)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setLabelText(prompt);
    if (auto* label = dialog.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(1024);
    std::optional<QString> typed;
    if (dialog.exec() == QDialog::Accepted)
        typed = dialog.textValue();
    dialog.setTextValue(QString());
    return typed;
}

QString QtDesktop::openFileName(QWidget* owner, const FileDialog& request)
{
    const DialogStateGuard keepNoState;
    TrimmingFileDialog dialog(owner);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = trimmedFileName(dialog.selectedFiles().constFirst());
        if (QFileInfo(path).isFile())
            return QDir::toNativeSeparators(path);
    }
    return {};
}

QString QtDesktop::saveFileName(QWidget* owner, const FileDialog& request)
{
    const DialogStateGuard keepNoState;
    TrimmingFileDialog dialog(owner);
    prepare(dialog, request);
    if (nativeDialogAddsSuffix(request))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const auto ask = [&dialog, &request](const QString& path, const QString& question) {
        QMessageBox box(QMessageBox::Question, request.title, QDir::toNativeSeparators(path) + question,
                        QMessageBox::Yes | QMessageBox::No, &dialog);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    };
    // The dialog itself asks before replacing a file; before creating one we ask, and "No" returns to the dialog.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        const QString path = trimmedFileName(chosen);
        if (path.isEmpty())
            continue;
        if (QFileInfo::exists(path)) {
            // A dialog that could not trim the name asked about another file, if it asked at all.
            if (path == chosen || ask(path, QStringLiteral("\nThis file already exists.\nReplace it?")))
                return QDir::toNativeSeparators(path);
            continue;
        }
        if (ask(path, QStringLiteral("\nThis file does not exist.\nCreate the file?")))
            return QDir::toNativeSeparators(path);
    }
    return {};
}

QString QtDesktop::folderName(QWidget* owner, const FileDialog& request)
{
    const DialogStateGuard keepNoState;
    QFileDialog dialog(owner);
    dialog.setWindowTitle(request.title);
    dialog.setDirectory(request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Like every other path the program shows or keeps: in the system's own spelling.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

std::uint32_t QtDesktop::random()
{
    return std::uint32_t(m_generator());
}

int QtDesktop::openLink(QWidget* owner, const QString& target)
{
    return SystemShell::open(owner, target);
}

bool QtDesktop::showHelp(QWidget* owner, const QString& helpFile)
{
    auto help = HelpFile::load(helpFile);
    if (!help)
        return false;
    if (m_help)
        m_help->close();
    m_help = new HelpViewer(std::move(*help), owner);
    m_help->setAttribute(Qt::WA_DeleteOnClose);
    if (const QScreen* screen = owner != nullptr ? owner->screen() : m_help->screen())
        m_help->fitInto(screen->availableGeometry());
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
    return true;
}

std::unique_ptr<Printer> QtDesktop::defaultPrinter()
{
    return SystemPrinters::defaultPrinter();
}

bool QtDesktop::printersInstalled()
{
    return SystemPrinters::anyInstalled();
}

std::unique_ptr<Printer> QtDesktop::choosePrinter(QWidget* owner)
{
    // Only the printer is chosen: copies, pages and the printer's own options would not reach the job, so a dialog
    // that offers them would promise what is not done.
    const QStringList printers = SystemPrinters::names();
    if (printers.isEmpty())
        return nullptr;
    bool chosen = false;
    const QString name = QInputDialog::getItem(owner, QStringLiteral("Print"), QStringLiteral("Print on the printer:"),
                                               printers, 0, false, &chosen);
    if (!chosen)
        return nullptr;
    return SystemPrinters::open(name);
}
