#pragma once

#include <QWidget>

// Shows plainly which control has the keyboard focus. Lists get a frame in the highlight colour, as line edits
// have: without it, tabbing onto an empty list shows nothing at all, since there is no item to draw a focus
// rectangle on. Push buttons get a dotted rectangle inside their edge: the style marks a focused button the same
// way as the window's default button, so focus on the default button would not show.
class FocusMark : public QWidget
{
    Q_OBJECT
public:
    // The mark lives as long as `control`.
    static void attach(QWidget* control);
    // Marks every list and push button inside `window`.
    static void attachAll(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusMark(QWidget* control);

    QWidget* m_control;
    bool m_isList;
};
