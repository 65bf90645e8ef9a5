#include "NativeFrame.h"

// A build without a window system we can ask: Qt's logical geometry is all there is.
namespace NativeFrame
{

std::optional<QRect> rect(QWidget*)
{
    return std::nullopt;
}

std::optional<QMargins> border(QWidget*)
{
    return std::nullopt;
}

bool move(QWidget*, QPoint)
{
    return false;
}

bool immediate()
{
    return false;
}

} // namespace NativeFrame
