#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Gives the keyboard focus back when a modal window closes: to the modal window still open beneath it, or else to
// `home`, the main window. Left to itself the focus can end nowhere: an "Oops!" owned by a dialog that closes right
// after it leaves the desktop to pick a window, and some window managers pick none, so that the main window's
// access keys do nothing until the user clicks into it.
class FocusReturn : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the application for as long as `home` lives.
    explicit FocusReturn(QWidget* home);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void returnFocus();

    QPointer<QWidget> m_home;
    bool m_pending = false;
};
