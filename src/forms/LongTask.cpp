#include "LongTask.h"

#include <QApplication>
#include <QProgressDialog>

namespace
{
constexpr qint64 ShowAfterMs = 500;
constexpr qint64 EventsEveryMs = 40;
} // namespace

LongTask::LongTask(QWidget* owner, const QString& label) : m_owner(owner), m_label(label)
{
    m_clock.start();
}

LongTask::~LongTask()
{
    delete m_dialog.data();
}

KeepGoing LongTask::keepGoing()
{
    return [this] { return poll(); };
}

bool LongTask::poll()
{
    const qint64 now = m_clock.elapsed();
    if (now < ShowAfterMs)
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
        m_lastEvents = -EventsEveryMs;
    }
    if (now - m_lastEvents >= EventsEveryMs) {
        m_lastEvents = now;
        QApplication::processEvents();
    }
    return !m_dialog->wasCanceled();
}
