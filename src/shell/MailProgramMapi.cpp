// Windows hands a message with an attachment to the default mail program through Simple MAPI, the way Windows
// programs have always passed attachments to Outlook or Thunderbird. MAPISendMailW is looked up in MAPI32.DLL when
// needed, so that a computer without a mail program set up for it gets a sentence rather than a program that will
// not start.

#include "MailProgram.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <windows.h>

#include <vector>

namespace
{

// The wide-character Simple MAPI structures, as Windows declares them in mapi.h (MinGW's copy has only the ANSI
// ones).
struct MapiRecipDescW {
    ULONG ulReserved;
    ULONG ulRecipClass;
    PWSTR lpszName;
    PWSTR lpszAddress;
    ULONG ulEIDSize;
    PVOID lpEntryID;
};

struct MapiFileDescW {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    PVOID lpFileType;
};

struct MapiMessageW {
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    ULONG flFlags;
    MapiRecipDescW* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDescW* lpRecips;
    ULONG nFileCount;
    MapiFileDescW* lpFiles;
};

using SendMailW = ULONG(WINAPI*)(ULONG_PTR session, ULONG_PTR window, MapiMessageW* message, ULONG flags,
                                 ULONG reserved);

constexpr ULONG MapiTo = 1;
constexpr ULONG MapiLogonUi = 0x00000001;
constexpr ULONG MapiDialog = 0x00000008;
constexpr ULONG Success = 0;
constexpr ULONG UserAbort = 1;
constexpr ULONG LoginFailure = 3;

SendMailW sendMail()
{
    static const SendMailW function = [] {
        HMODULE library = LoadLibraryExW(L"MAPI32.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return library ? reinterpret_cast<SendMailW>(GetProcAddress(library, "MAPISendMailW")) : nullptr;
    }();
    return function;
}

std::vector<wchar_t> wide(const QString& text)
{
    std::vector<wchar_t> units(text.size() + 1, L'\0');
    text.toWCharArray(units.data());
    return units;
}

} // namespace

bool MailProgram::available()
{
    return sendMail() != nullptr;
}

QString MailProgram::unavailable()
{
    if (available())
        return {};
    return QStringLiteral("No mail program on this computer takes messages from other programs (Simple MAPI). Set a "
                          "default mail program in Windows' settings, or send the slips through a mail server "
                          "instead.");
}

QString MailProgram::compose(const QString& to, const QString& subject, const QString& body,
                             const QString& attachmentPath)
{
    const SendMailW send = sendMail();
    if (!send)
        return unavailable();
    auto subjectText = wide(subject);
    auto bodyText = wide(body);
    auto address = wide(QStringLiteral("SMTP:") + to);
    auto name = wide(to);
    auto path = wide(QDir::toNativeSeparators(attachmentPath));
    auto fileName = wide(QFileInfo(attachmentPath).fileName());

    MapiRecipDescW recipient{};
    recipient.ulRecipClass = MapiTo;
    recipient.lpszName = name.data();
    recipient.lpszAddress = address.data();
    MapiFileDescW file{};
    file.nPosition = ULONG(-1);
    file.lpszPathName = path.data();
    file.lpszFileName = fileName.data();
    MapiMessageW message{};
    message.lpszSubject = subjectText.data();
    message.lpszNoteText = bodyText.data();
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    message.nFileCount = 1;
    message.lpFiles = &file;

    // The mail program's window belongs to the organiser until they send or close it; the call returns then.
    const QWidget* owner = QApplication::activeWindow();
    const ULONG answer = send(0, owner ? ULONG_PTR(owner->winId()) : 0, &message, MapiLogonUi | MapiDialog, 0);
    switch (answer) {
    case Success:
        return {};
    case UserAbort:
        return QStringLiteral("The message was closed in the mail program without being sent.");
    case LoginFailure:
        return QStringLiteral("The mail program could not log on to its mail account.");
    default:
        return QStringLiteral("The mail program did not take the message (Simple MAPI error %1).").arg(answer);
    }
}
