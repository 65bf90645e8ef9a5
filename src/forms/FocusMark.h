#pragma once

#include <QWidget>

class QAbstractScrollArea;

// Marks a list that has the keyboard focus with a frame in the highlight colour, as line edits are marked. Without
// it, tabbing onto an empty list shows nothing at all: there is no item to draw a focus rectangle on.
class FocusMark : public QWidget
{
    Q_OBJECT
public:
    // The mark lives as long as `view`.
    static void attach(QAbstractScrollArea* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusMark(QAbstractScrollArea* view);

    QAbstractScrollArea* m_view;
};
