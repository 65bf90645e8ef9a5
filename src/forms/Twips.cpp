#include "Twips.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace
{
// The longest button caption of the program, and the width it takes in the font the layout was designed for.
constexpr auto ReferenceText = "Clear All and Start New Session";
constexpr double ReferenceWidth = 160.0;
constexpr double ReferenceLineHeight = 13.0;
} // namespace

Twips Twips::forFont(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double byWidth = metrics.horizontalAdvance(QString::fromLatin1(ReferenceText)) / ReferenceWidth;
    const double byHeight = metrics.height() / ReferenceLineHeight;
    return Twips(std::max({1.0, byWidth, byHeight}));
}

int Twips::operator()(int twips) const
{
    return int(std::lround(twips * m_scale / 15.0));
}

QRect Twips::rect(int left, int top, int width, int height) const
{
    const int x = (*this)(left);
    const int y = (*this)(top);
    return {x, y, (*this)(left + width) - x, (*this)(top + height) - y};
}

QSize Twips::size(int width, int height) const
{
    return {(*this)(width), (*this)(height)};
}
