#pragma once

#include <QObject>

#include <array>

class QPainter;
class QRectF;
class QSvgRenderer;

// The ten pictures of the pick animation, numbered 1 to 10. They are vector drawings, so they stay sharp at any
// screen scale.
class AnimationFrames : public QObject
{
    Q_OBJECT
public:
    static constexpr int Count = 10;

    explicit AnimationFrames(QObject* parent = nullptr);

    void paint(int frame, QPainter& painter, const QRectF& target) const;

private:
    std::array<QSvgRenderer*, Count> m_frames{};
};
