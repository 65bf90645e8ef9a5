#pragma once

#include <QGroupBox>

// A frame with its caption set into the top line, the way the windows' layouts were drawn: the line runs through
// the middle of the caption, so the controls placed below it keep clear space between the line and themselves.
class CaptionFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
