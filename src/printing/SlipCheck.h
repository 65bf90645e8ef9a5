#pragma once

#include "SlipLayout.h"

// Tries the slips' layout before anything is printed, on the pages slips are commonly printed on, in the type they
// are printed in, so that the organiser hears beforehand of anything a slip cannot show.

// The givers whose slips on `sheet` must shorten a name (see namesCutOnSlips), on A4 or on Letter paper.
QStringList namesCutOnPaper(const QList<ResultPair>& pairs, SlipSheet sheet);

// Whether every line of `details` fits a slip on `sheet`, on A4 and on Letter paper alike.
bool detailsFitOnPaper(const ExchangeDetails& details, SlipSheet sheet = SlipSheet::Shared);

// The givers whose slips on `sheet` cannot show their recipient's wishes together with `details` in full (see
// wishesCutOnSlips), on A4 or on Letter paper.
QStringList wishesCutOnPaper(const QList<ResultPair>& pairs, const ExchangeDetails& details,
                             const RecipientWishes& wishes, SlipSheet sheet = SlipSheet::Shared);
