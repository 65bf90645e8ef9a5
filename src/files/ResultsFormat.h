#pragma once

#include "draw/ResultPair.h"

#include <QByteArray>
#include <QList>

// The results file: a five-line heading, then one "giver > recipient" line per pair, every line ended by CR LF, in
// the encoding of TextEncoding.h. QtCore only.
QByteArray writeResults(const QList<ResultPair>& results);
