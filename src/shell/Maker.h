#pragma once

#include <QString>

// Where the maker can be found. Every link, label and message that names the maker takes it from here.
namespace Maker
{

// The home page, without a trailing slash so that pages can be appended.
inline const QString WebSite = QStringLiteral("https://www.quillmere.example");
inline const QString SupportAddress = QStringLiteral("support@quillmere.example");
// Shown after the copyright sign.
inline const QString Copyright = QStringLiteral("2026 Quillmere. All rights reserved.");

inline QString giftIdeasPage()
{
    return WebSite + QStringLiteral("/gifts.shtml");
}

inline QString productPage()
{
    return WebSite + QStringLiteral("/tinselpick.shtml");
}

} // namespace Maker
