// Differential fuzzing of the draw: the fast Auto Pick All run against the draw rule applied literally, one giver
// after the other, with the same random values. Names come from a tiny alphabet, so duplicates, givers missing from
// the recipient pool and earlier results that forbid a name are all common.

#include "draw/Draw.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "draw mismatch: %s\n", what);
    std::abort();
}

QString name(FuzzedDataProvider& input)
{
    // One or two letters of four: "a" .. "dd", and now and then the empty name.
    QString text;
    const int length = input.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + input.ConsumeIntegralInRange(0, 3));
    return text;
}

QStringList names(FuzzedDataProvider& input, int most)
{
    QStringList list;
    const int count = input.ConsumeIntegralInRange(0, most);
    for (int i = 0; i < count; ++i)
        list.append(name(input));
    return list;
}

// k = r * (n - 1) rounded to the nearest integer, ties to even: exact in a double for these magnitudes.
int referenceIndex(std::uint32_t r, int candidateCount)
{
    return int(std::nearbyint(double(r) / 4294967296.0 * double(candidateCount - 1)));
}

bool referenceRun(const QStringList& givers, QStringList& pool, QList<ResultPair> results, const RandomSource& random,
                  QList<ResultPair>& newPairs, QString& strandedGiver)
{
    for (const QString& giver : givers) {
        QStringList candidates;
        for (const QString& x : pool) {
            bool drewGiver = false;
            for (const ResultPair& pair : results)
                drewGiver = drewGiver || (pair.giver == x && pair.recipient == giver);
            if (x != giver && !drewGiver)
                candidates.append(x);
        }
        if (candidates.isEmpty()) {
            strandedGiver = giver;
            return false;
        }
        const QString recipient = candidates.at(referenceIndex(random(), int(candidates.size())));
        newPairs.append({giver, recipient});
        results.append({giver, recipient});
        pool.removeAt(pool.indexOf(recipient));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QStringList givers = names(input, 48);
    const QStringList pool = names(input, 48);
    QList<ResultPair> results;
    const int resultCount = input.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < resultCount; ++i)
        results.append({name(input), name(input)});
    std::vector<std::uint32_t> values;
    while (input.remaining_bytes() >= 4 && values.size() < 64)
        values.push_back(input.ConsumeIntegral<std::uint32_t>());
    if (values.empty())
        values.push_back(0);

    for (const std::uint32_t r : values) {
        for (const int n : {1, 2, 3, 4, 7, 48, 32767}) {
            if (drawIndex(r, n) != referenceIndex(r, n))
                fail("drawIndex");
        }
    }

    const auto source = [&values](std::size_t& next) {
        return [&values, &next] { return values[next++ % values.size()]; };
    };
    std::size_t fastNext = 0;
    std::size_t referenceNext = 0;

    QStringList fastPool = pool;
    QList<ResultPair> fastPairs;
    QString fastStranded;
    const bool fastDone = autoPickRun(givers, fastPool, results, source(fastNext), fastPairs, fastStranded);

    QStringList referencePool = pool;
    QList<ResultPair> referencePairs;
    QString referenceStranded;
    const bool referenceDone =
        referenceRun(givers, referencePool, results, source(referenceNext), referencePairs, referenceStranded);

    if (fastDone != referenceDone)
        fail("one run completed, the other did not");
    if (fastDone) {
        if (fastPairs != referencePairs)
            fail("pairs");
        if (fastPool != referencePool)
            fail("recipient pool left over");
        if (fastNext != referenceNext)
            fail("random values used");
    } else if (fastStranded != referenceStranded) {
        fail("stranded giver");
    }
    return 0;
}
