#pragma once

#include <QObject>

class QMenu;

// Where several items of a menu share an access key, the key moves the highlight on to the next of them that is
// enabled, and Enter runs it. Without this, a shared key whose first item is disabled ("&Pick name" before
// "&Print results" once everybody has drawn) would leave the others out of the keyboard's reach.
class MenuAccessKeys : public QObject
{
    Q_OBJECT
public:
    static void attach(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
