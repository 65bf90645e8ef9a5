/*
 * A sunken frame holding an icon label, hidden until an icon is set, and a stretching plain-text
 * label; it emits clicked on a left-button release inside it.
 */
#include "StatusPanel.h"

#include "PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

StatusPanel::StatusPanel(const QString& text, QWidget* parent)
    : QFrame(parent), m_icon(new QLabel(this)), m_text(new QLabel(text, this))
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 0);
    layout->setSpacing(4);
    m_icon->hide();
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
    m_text->setTextFormat(Qt::PlainText);
    // Escaped by plainToolTip, so text that looks like markup shows literally.
    setToolTip(plainToolTip(text));
    // The panel, not its inner label, is what a click acts on, so screen readers get its text as its name.
    setAccessibleName(text);
}

QString StatusPanel::text() const
{
    return m_text->text();
}

void StatusPanel::setText(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

void StatusPanel::setIcon(const QIcon& icon)
{
    // The icon is scaled to the text's line height, so a line height of 16 gives a 16×16 pixmap
    // and the panel does not grow taller.
    const int side = m_text->fontMetrics().height();
    m_icon->setPixmap(icon.pixmap(QSize(side, side)));
    // A null icon hides the label, so it takes no room in the layout.
    m_icon->setVisible(!icon.isNull());
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
