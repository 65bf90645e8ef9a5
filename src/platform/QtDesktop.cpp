#include "QtDesktop.h"

#include "output/PaintPrinter.h"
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

void prepare(QFileDialog& dialog, const Desktop::FileDialog& request)
{
    dialog.setWindowTitle(request.title);
    dialog.setDirectory(request.folder);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.filters.constFirst());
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
    // A name is taken exactly as typed or pasted, however long: no cut at the line edit's default limit. The limit
    // goes before the text, which it would otherwise cut.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(std::numeric_limits<int>::max());
    dialog.setTextValue(defaultText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString QtDesktop::openFileName(QWidget* owner, const FileDialog& request)
{
    QFileDialog dialog(owner);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QString QtDesktop::saveFileName(QWidget* owner, const FileDialog& request)
{
    QFileDialog dialog(owner);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself asks before replacing a file; before creating one we ask, and "No" returns to the dialog.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().constFirst();
        // The path the user chose, spelled the system's way: it is shown in messages and kept in the settings.
        if (QFileInfo::exists(path))
            return QDir::toNativeSeparators(path);
        QMessageBox create(QMessageBox::Question, request.title,
                           QDir::toNativeSeparators(path) +
                               QStringLiteral("\nThis file does not exist.\nCreate the file?"),
                           QMessageBox::Yes | QMessageBox::No, &dialog);
        create.setTextFormat(Qt::PlainText);
        create.setDefaultButton(QMessageBox::Yes);
        if (create.exec() == QMessageBox::Yes)
            return QDir::toNativeSeparators(path);
    }
    return {};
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
        m_help->move(screen->availableGeometry().center() - m_help->rect().center());
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
    return true;
}

std::unique_ptr<Printer> QtDesktop::defaultPrinter()
{
    return PaintPrinter::systemDefault();
}
