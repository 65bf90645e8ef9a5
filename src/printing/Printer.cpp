/*
 * Moves the shared current position as text prints, lines end and pages start.
 */
#include "Printer.h"

void Printer::print(const QString& text)
{
    drawText(m_x, m_y, text);
    m_x += textWidth(text);
}

void Printer::endLine()
{
    m_x = 0;
    m_y += lineHeight();
}

bool Printer::newPage()
{
    m_x = 0;
    m_y = 0;
    return startPage();
}
