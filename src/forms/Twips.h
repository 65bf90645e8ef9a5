#pragma once

#include <QFont>
#include <QRect>

// Converts the windows' design coordinates, in twips (15 to a pixel at 96 dpi), to pixels. The layout was drawn for
// an 8-point sans-serif font; with a larger desktop font every position and size grows by the same factor, so
// captions keep fitting and the window keeps its proportions.
class Twips
{
public:
    // The design scale: 15 twips to a pixel.
    Twips() = default;
    // Grown to fit `font`, never shrunk.
    static Twips forFont(const QFont& font);

    int operator()(int twips) const;
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

private:
    explicit Twips(double scale) : m_scale(scale) {}

    double m_scale = 1.0;
};
