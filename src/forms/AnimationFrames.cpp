/*
 * Loads each picture of the pick animation once, from "frame01.svg" for picture 1 onward, and
 * draws any one of them stretched to fill the rectangle given; an out-of-range number draws
 * nothing.
 */
#include "AnimationFrames.h"

#include <QPainter>
#include <QSvgRenderer>

AnimationFrames::AnimationFrames(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < Count; ++i) {
        m_frames[i] = new QSvgRenderer(QStringLiteral(":/art/frame%1.svg").arg(i + 1, 2, 10, QLatin1Char('0')), this);
        m_frames[i]->setAspectRatioMode(Qt::IgnoreAspectRatio);
    }
}

void AnimationFrames::paint(int frame, QPainter& painter, const QRectF& target) const
{
    if (frame < 1 || frame > Count)
        return;
    m_frames[frame - 1]->render(&painter, target);
}
