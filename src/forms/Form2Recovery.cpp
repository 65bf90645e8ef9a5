// The main window's side of keeping an exchange safe: the recovery file is offered back at start-up, kept up to date
// while the exchange runs, removed by the normal shutdown, and left for the next start when the program is ended by
// a signal or a logout.

#include "Form2.h"

#include "StatusPanel.h"

#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/TerminationSignals.h"
#include "recovery/RecoveryKeeper.h"

#include <QDir>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSessionManager>
#include <QTimer>

#include <utility>

RecoveryState Form2::recoveryState() const
{
    RecoveryState state;
    state.givers = m_session.givers();
    state.recipients = m_session.recipients();
    state.results = m_session.results();
    state.selectedGiver = m_session.selectedGiver();
    state.selectedRecipient = m_session.selectedRecipient();
    state.selectedResult = m_session.selectedResult();
    state.exclusions = m_session.exclusions();
    state.details = m_session.details();
    state.resultsSaved = ResultsSaved;
    return state;
}

void Form2::restoreExchange(const RecoveryState& state)
{
    const Session::Command command(m_session);
    m_session.replaceExchange(state.givers, state.recipients, state.results);
    m_session.setExclusions(state.exclusions);
    m_session.setDetails(state.details);
    m_session.selectGiver(state.selectedGiver);
    m_session.selectRecipient(state.selectedRecipient);
    m_session.selectResult(state.selectedResult);
    ResultsSaved = state.resultsSaved;
    m_resultsAtSave = state.results;
}

void Form2::listenForEndRequests()
{
    if (m_terminationSignals != nullptr)
        return;
    m_terminationSignals = new TerminationSignals(this);
    connect(m_terminationSignals, &TerminationSignals::received, this, &Form2::endOnSignal);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, &Form2::commitData);
}

void Form2::startRecovery()
{
    if (m_recovery || m_endingOnSignal)
        return;
    m_recovery = std::make_unique<RecoveryKeeper>(RecoveryKeeper::standardFolder(), [this] { return recoveryState(); });
    // Anything the organiser does after agreeing to a logout means the logout did not happen after all.
    connect(m_recovery.get(), &RecoveryKeeper::changed, this, [this] { m_sessionEnding = false; });
    // A recovery file that cannot be written leaves the exchange unprotected: the organiser hears of it once, and the
    // status bar says so for as long as it lasts.
    connect(m_recovery.get(), &RecoveryKeeper::keepingFailed, this, [this](const QString& reason) {
        if (m_usualNotice.isNull())
            m_usualNotice = m_noticePanel->text();
        m_noticePanel->setText(
            QStringLiteral("Not kept safe: the recovery file could not be written (%1).").arg(reason));
        if (std::exchange(m_toldKeepingFailed, true))
            return;
        // After the present command, never inside it.
        QTimer::singleShot(0, this, [this, reason] {
            Desktop::current().message(
                this, {QStringLiteral("Alert"),
                       QStringLiteral("The exchange can't be kept safe until there is space for it: its recovery file "
                                      "could not be written.\n\n%1\n\nIf Tinselpick ends unexpectedly now, the "
                                      "exchange is lost. Tinselpick keeps trying.")
                           .arg(reason),
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        });
    });
    connect(m_recovery.get(), &RecoveryKeeper::keepingResumed, this, [this] {
        if (!m_usualNotice.isNull())
            m_noticePanel->setText(m_usualNotice);
    });
    if (!m_recovery->claimSlot())
        return;
    m_offeringLeft = true;
    offerLeftExchanges();
    m_offeringLeft = false;
    m_recovery->watch(m_session);
    m_recovery->exchangeChanged();
}

void Form2::offerLeftExchanges()
{
    const QStringList left = m_recovery->claimLeftFiles();
    const QString kept = QStringLiteral("The exchange kept when Tinselpick was last closed unexpectedly");
    const auto alert = [this](const QString& text) {
        Desktop::current().message(this,
                                   {QStringLiteral("Alert"), text, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
    };
    const auto setAside = [this](const QString& path, const QString& why) {
        const QString aside = m_recovery->setAsideLeftFile(path);
        return aside.isEmpty()
                   ? QStringLiteral("%1, and \"%2\" could not be set aside.").arg(why, QDir::toNativeSeparators(path))
                   : QStringLiteral("%1; it has been set aside as \"%2\".").arg(why, QDir::toNativeSeparators(aside));
    };
    for (const QString& path : left) {
        // A link or anything else that is no plain file was not written here: neither it nor what it points to is
        // read, offered or written.
        if (!RecoveryKeeper::isPlainFile(path)) {
            alert(setAside(path, QStringLiteral("In place of the file where Tinselpick keeps an exchange there is a "
                                                "link or something else that Tinselpick did not write")) +
                  QStringLiteral(" Nothing it points to has been read or changed."));
            if (m_endingOnSignal)
                break;
            continue;
        }
        QString reason;
        const std::optional<QByteArray> bytes = readWholeFile(path, MaxRecoveryFileSize, &reason);
        const RecoveryReading reading = bytes ? readRecoveryText(*bytes) : RecoveryReading{};
        if (reading.refusal == RecoveryReading::Refusal::Newer) {
            // Not damaged: a later version can still read it, so it stays where that version will look for it.
            const bool left = m_recovery->leaveLeftFile(path);
            alert(QStringLiteral("%1 was written by a newer version of Tinselpick, which can restore it. It has been "
                                 "left as it is in \"%2\".")
                      .arg(kept, QDir::toNativeSeparators(path)) +
                  (left ? QString()
                        : QStringLiteral(" This exchange will not be kept if Tinselpick ends unexpectedly.")));
            if (m_endingOnSignal)
                break;
            continue;
        }
        if (!reading.state) {
            alert(reading.refusal == RecoveryReading::Refusal::Senseless
                      ? setAside(path, kept + QStringLiteral(" does not hold together")) + QLatin1Char(' ') +
                            reading.error
                      : setAside(path, kept + QStringLiteral(" could not be read")));
            if (m_endingOnSignal)
                break;
            continue;
        }
        const RecoveryState& state = *reading.state;
        const qsizetype names = std::max(state.givers.size(), state.recipients.size()) + state.results.size();
        const qsizetype pairs = state.results.size();
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Please Confirm"),
                   QStringLiteral("Tinselpick was closed unexpectedly while an exchange was in progress (%1 %2, %3 %4 "
                                  "drawn). Restore it?")
                       .arg(names)
                       .arg(names == 1 ? QStringLiteral("name") : QStringLiteral("names"))
                       .arg(pairs)
                       .arg(pairs == 1 ? QStringLiteral("pair") : QStringLiteral("pairs")),
                   Desktop::Icon::Question, Desktop::Buttons::YesNo});
        // A box closed by a signal was not answered: the file stays for the next start.
        if (m_endingOnSignal)
            break;
        if (answer == Desktop::Answer::Yes) {
            restoreExchange(state);
            // Keep the restored exchange under this copy's own name before the old file goes.
            if (path != m_recovery->filePath() && !m_recovery->writeNow())
                break;
            if (path != m_recovery->filePath())
                m_recovery->discardLeftFile(path);
            break;
        }
        m_recovery->discardLeftFile(path);
    }
    // Others left behind wait for the next start, one at a time.
    m_recovery->releaseLeftFiles();
}

void Form2::noteResultsSaved()
{
    m_resultsAtSave = m_session.results();
    if (m_recovery)
        m_recovery->exchangeChanged();
}

void Form2::commitData(QSessionManager& manager)
{
    const bool mayAsk = manager.allowsInteraction();
    const bool agreed = agreeToSessionEnd(mayAsk);
    if (mayAsk)
        manager.release();
    if (!agreed)
        manager.cancel();
}

bool Form2::agreeToSessionEnd(bool mayAsk)
{
    if (mayAsk && !mayLeave())
        return false;
    // Whatever happens next (the session ends the program, or another program cancels the logout), nothing is lost.
    if (m_recovery)
        m_recovery->keepOnExit();
    m_sessionEnding = true;
    return true;
}

void Form2::endOnSignal()
{
    m_endingOnSignal = true;
    // While a left exchange is being offered this copy's own file may still be that exchange: leave it untouched.
    if (m_recovery && m_offeringLeft)
        m_recovery->keepUnchanged();
    else if (m_recovery)
        m_recovery->keepOnExit();
    // Leaves every event loop, a question's too, without answering it; a question asked after this returns at once.
    // If the main loop has not started yet, the queued exit ends it as soon as it does.
    QCoreApplication::exit(0);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}