// Windows' print spooler, asked about the document Qt's print engine has just handed it.
//
// Qt's engine starts the document with StartDocW, which returns the spooler's job number, and ends it with EndDoc,
// which fails when the spooler does not take the document (a printer that refuses jobs); it keeps neither answer.
// The program therefore defines StartDocW and EndDoc itself (and the import pointers a call to them goes through):
// each calls Windows' own and notes its answer, so that the engine's calls land here first. The job number then
// lets GetJobW say what became of the job, and GetPrinterW what holds the printer.

#include "SystemSpooler.h"

#include <windows.h>

#include <winspool.h>

#include <string>
#include <vector>

// Under the names Windows' own go by (see above).
int WINAPI notedStartDoc(HDC dc, const DOCINFOW* info) __asm__("StartDocW");
int WINAPI notedEndDoc(HDC dc) __asm__("EndDoc");

namespace
{

// The answers for the document of the current print, on the window's thread: Qt prints there only.
struct Noted {
    bool ended = false;
    int job = 0;
    int endResult = 0;
    DWORD endError = 0;
};
Noted noted;

template <typename Function> Function gdiFunction(const char* name)
{
    const HMODULE gdi = LoadLibraryExW(L"gdi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return gdi ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(gdi, name))) : nullptr;
}

QString systemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    return message;
}

// Why a printer in `status` cannot print now, or an empty text when nothing holds it.
QString printerTrouble(DWORD status)
{
    static const struct {
        DWORD bit;
        const char* words;
    } troubles[] = {
        {PRINTER_STATUS_PAUSED, "is paused"},
        {PRINTER_STATUS_OFFLINE, "is offline"},
        {PRINTER_STATUS_NOT_AVAILABLE, "is not available"},
        {PRINTER_STATUS_PAPER_JAM, "has a paper jam"},
        {PRINTER_STATUS_PAPER_OUT, "is out of paper"},
        {PRINTER_STATUS_PAPER_PROBLEM, "has a paper problem"},
        {PRINTER_STATUS_DOOR_OPEN, "has a door open"},
        {PRINTER_STATUS_NO_TONER, "is out of toner"},
        {PRINTER_STATUS_OUTPUT_BIN_FULL, "has a full output tray"},
        {PRINTER_STATUS_USER_INTERVENTION, "needs attention"},
        {PRINTER_STATUS_ERROR, "is in an error state"},
    };
    for (const auto& trouble : troubles) {
        if (status & trouble.bit)
            return QString::fromLatin1(trouble.words);
    }
    return {};
}

} // namespace

// Windows' own StartDocW and EndDoc, each with its answer noted.
int WINAPI notedStartDoc(HDC dc, const DOCINFOW* info)
{
    using Function = int(WINAPI*)(HDC, const DOCINFOW*);
    static const auto start = gdiFunction<Function>("StartDocW");
    const int job = start ? start(dc, info) : SP_ERROR;
    noted.job = job > 0 ? job : 0;
    return job;
}

int WINAPI notedEndDoc(HDC dc)
{
    using Function = int(WINAPI*)(HDC);
    static const auto end = gdiFunction<Function>("EndDoc");
    SetLastError(ERROR_SUCCESS);
    const int result = end ? end(dc) : SP_ERROR;
    noted.endError = GetLastError();
    noted.endResult = result;
    noted.ended = true;
    return result;
}

extern "C" {
decltype(&notedStartDoc) __imp_StartDocW = notedStartDoc;
decltype(&notedEndDoc) __imp_EndDoc = notedEndDoc;
}

namespace SystemSpooler
{

void documentStarting()
{
    noted = {};
}

Outcome documentEnded(const QString& printer)
{
    Outcome outcome;
    if (!noted.ended)
        return outcome;
    if (noted.endResult <= 0) {
        outcome.fate = Outcome::Fate::Refused;
        // The spooler's own words where it left any that concern printing.
        const QString words = noted.endError == ERROR_SUCCESS || noted.endError == ERROR_INVALID_HANDLE
                                  ? QString()
                                  : systemMessage(noted.endError);
        outcome.reason = words.isEmpty() ? QStringLiteral("The print spooler did not take the document.")
                                         : QStringLiteral("The print spooler did not take the document: ") + words;
        return outcome;
    }

    std::wstring name = printer.toStdWString();
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr))
        return outcome;
    DWORD jobStatus = 0;
    QString jobWords;
    if (noted.job > 0) {
        DWORD needed = 0;
        GetJobW(handle, DWORD(noted.job), 1, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (needed && GetJobW(handle, DWORD(noted.job), 1, buffer.data(), needed, &needed)) {
            const auto* job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
            jobStatus = job->Status;
            if (job->pStatus)
                jobWords = QString::fromWCharArray(job->pStatus).trimmed();
        }
    }
    DWORD printerStatus = 0;
    {
        DWORD needed = 0;
        GetPrinterW(handle, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (needed && GetPrinterW(handle, 2, buffer.data(), needed, &needed))
            printerStatus = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Status;
    }
    ClosePrinter(handle);

    const auto because = [&](const QString& situation) {
        return jobWords.isEmpty() ? situation + QLatin1Char('.') : situation + QStringLiteral(": ") + jobWords;
    };
    if (jobStatus & (JOB_STATUS_ERROR | JOB_STATUS_DELETING | JOB_STATUS_DELETED | JOB_STATUS_BLOCKED_DEVQ)) {
        outcome.fate = Outcome::Fate::Refused;
        outcome.reason = because(QStringLiteral("The printer \"%1\" did not print the job").arg(printer));
        return outcome;
    }
    if (jobStatus & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) {
        outcome.fate = Outcome::Fate::Printed;
        return outcome;
    }
    if (const QString trouble = printerTrouble(printerStatus); !trouble.isEmpty()) {
        outcome.fate = Outcome::Fate::Held;
        outcome.reason = because(QStringLiteral("The printer \"%1\" %2").arg(printer, trouble));
        return outcome;
    }
    if (jobStatus & (JOB_STATUS_PAUSED | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT | JOB_STATUS_USER_INTERVENTION)) {
        outcome.fate = Outcome::Fate::Held;
        outcome.reason = because(QStringLiteral("The job waits at the printer \"%1\"").arg(printer));
        return outcome;
    }
    return outcome;
}

} // namespace SystemSpooler
