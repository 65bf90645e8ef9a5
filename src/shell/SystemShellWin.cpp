#include "SystemShell.h"

#include <QWidget>

#include <windows.h>

#include <shellapi.h>

namespace SystemShell
{

int open(QWidget* owner, const QString& target)
{
    // The shell parents any message of its own (a missing program, a failed start) to the window that asked.
    const HWND parent = owner != nullptr ? reinterpret_cast<HWND>(owner->window()->internalWinId()) : nullptr;
    const HINSTANCE result =
        ShellExecuteW(parent, L"open", reinterpret_cast<LPCWSTR>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL);
    // The handle is no handle at all but the result code, kept this way for compatibility.
    return int(reinterpret_cast<INT_PTR>(result));
}

} // namespace SystemShell
