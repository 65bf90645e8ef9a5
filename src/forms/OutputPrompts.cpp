/*
 * Wraps the platform's message boxes for confirmations and errors, and gives a progress dialog the
 * settings shared by printing and saving: window-modal, shown after half a second, never closing
 * or resetting itself.
 */
#include "OutputPrompts.h"

#include "platform/Desktop.h"

#include <QProgressDialog>

bool confirmed(QWidget* owner, const QString& text)
{
    // Any answer other than Ok counts as declining.
    return Desktop::current().message(owner, {QStringLiteral("Please Confirm"), text, Desktop::Icon::Question,
                                              Desktop::Buttons::OkCancel}) == Desktop::Answer::Ok;
}

void tellError(QWidget* owner, const QString& text)
{
    Desktop::current().message(owner, {QStringLiteral("Error"), text, Desktop::Icon::Critical, Desktop::Buttons::Ok});
}

void prepareProgress(QProgressDialog& progress, const QString& title)
{
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
}
