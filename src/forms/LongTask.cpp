/*
 * Shows a modal, cancellable busy dialog once a command has run past the show-after delay,
 * creating it on the first poll after that; each later poll pumps events at most every 40 ms and
 * reports whether Cancel was pressed. The destructor removes the dialog and the cursor override
 * together.
 */
#include "LongTask.h"

#include <QApplication>
#include <QProgressDialog>

#include <utility>

namespace
{
// Not constant, so setShowAfter changes the delay for every task made afterwards.
qint64 showAfterMs = 500;
constexpr qint64 EventsEveryMs = 40;
} // namespace

LongTask::LongTask(QWidget* owner, const QString& label) : m_owner(owner), m_label(label)
{
    m_clock.start();
}

LongTask::~LongTask()
{
    // The dialog and the cursor override are only ever set together in poll, so both are undone
    // only when the dialog exists.
    if (!m_dialog.isNull()) {
        delete m_dialog.data();
        QApplication::restoreOverrideCursor();
    }
}

qint64 LongTask::setShowAfter(qint64 ms)
{
    return std::exchange(showAfterMs, ms);
}

KeepGoing LongTask::keepGoing()
{
    return [this] { return poll(); };
}

bool LongTask::poll()
{
    const qint64 now = m_clock.elapsed();
    if (now < showAfterMs)
        return true;
    if (m_dialog.isNull()) {
        auto* dialog = new QProgressDialog(m_label, QStringLiteral("Cancel"), 0, 0, m_owner);
        dialog->setObjectName(QStringLiteral("LongTaskProgress"));
        dialog->setWindowTitle(QStringLiteral("Tinselpick"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->show();
        m_dialog = dialog;
        // The command shows the hourglass; the Cancel button should not look unavailable.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // Makes the first poll after the dialog appears process events at once, since now minus
        // -40 is at least 40, so the dialog paints.
        m_lastEvents = -EventsEveryMs;
    }
    if (now - m_lastEvents >= EventsEveryMs) {
        m_lastEvents = now;
        QApplication::processEvents();
    }
    return !m_dialog->wasCanceled();
}
