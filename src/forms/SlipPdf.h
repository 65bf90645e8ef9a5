#pragma once

#include "draw/ResultPair.h"
#include "printing/SlipLayout.h"
#include "session/ParticipantDetails.h"

#include <QByteArray>
#include <QList>

struct ExchangeDetails;
class QPageLayout;
class QWidget;

// One giver's own slip, the page to be read on a screen, as a PDF document made whole in memory; false when it could
// not be drawn.
bool slipPdf(const ResultPair& pair, const ExchangeDetails& details, const RecipientWishes& wishes,
             const QPageLayout& layout, int resolution, QByteArray* pdf);

// The wishes of the recipients of `pairs` that have any, for the slips.
RecipientWishes recipientWishes(const QList<ResultPair>& pairs, const ParticipantDetails& details);

// Tells the organiser of anything the slips of `pairs` on `sheet` cannot show in full, and asks `question`; true when
// everything fits or the organiser goes on.
bool slipsFitOrAgreed(QWidget* owner, const QList<ResultPair>& pairs, const ExchangeDetails& details, SlipSheet sheet,
                      const QString& question, const RecipientWishes& wishes);
