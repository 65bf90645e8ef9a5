#pragma once

#include "draw/CompleteDraw.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Progress for a command that holds the event loop: after half a second a busy dialog with a Cancel button appears
// (modal, so nothing else can be started meanwhile), and the command's loops ask keepGoing() whether to go on.
class LongTask
{
public:
    LongTask(QWidget* owner, const QString& label);
    ~LongTask();
    LongTask(const LongTask&) = delete;
    LongTask& operator=(const LongTask&) = delete;

    KeepGoing keepGoing();

    // How long a command runs before the box appears (half a second); tests set 0 to reach the box without a slow
    // exchange. Returns the old value.
    static qint64 setShowAfter(qint64 ms);

private:
    bool poll();

    QWidget* m_owner;
    QString m_label;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    QPointer<QProgressDialog> m_dialog;
};
