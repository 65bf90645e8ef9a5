// The fast Auto Pick All run against the one-draw-at-a-time rule where names stand in the pools many times, and
// its early stop.

#include "ReferenceDraw.h"
#include "draw/Draw.h"

#include <QTest>

#include <random>

class TestDraw : public QObject
{
    Q_OBJECT
private slots:
    void manyCopiesMatchOneDrawAtATime_data();
    void manyCopiesMatchOneDrawAtATime();
};

void TestDraw::manyCopiesMatchOneDrawAtATime_data()
{
    QTest::addColumn<QStringList>("givers");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<QList<ResultPair>>("results");

    // One name many times beside names once each: the many X givers each exclude everybody who drew an X.
    QStringList singles;
    for (int i = 0; i < 60; ++i)
        singles.append(QStringLiteral("A%1").arg(i));
    const QStringList copies(60, QStringLiteral("X"));
    QTest::newRow("singles, then copies") << singles + copies << singles + copies << QList<ResultPair>{};
    QTest::newRow("copies, then singles") << copies + singles << singles + copies << QList<ResultPair>{};
    QStringList interleaved;
    for (int i = 0; i < 60; ++i)
        interleaved << singles.at(i) << QStringLiteral("X");
    QTest::newRow("interleaved") << interleaved << interleaved << QList<ResultPair>{};
    // More copies of X in the hat than X givers, so runs can complete.
    QTest::newRow("spare copies") << interleaved.mid(0, 80) << interleaved + copies.mid(0, 30) << QList<ResultPair>{};

    // More people drew X than a short list holds, so X's list is looked up in a hash.
    QStringList crowd;
    for (int i = 0; i < 100; ++i)
        crowd << QStringLiteral("B%1").arg(i) << QStringLiteral("X");
    QTest::newRow("over 64 draw X") << crowd << crowd << QList<ResultPair>{};

    QList<ResultPair> drewX;
    for (int i = 0; i < 40; ++i)
        drewX.append({singles.at(i), QStringLiteral("X")});
    QTest::newRow("results name many who drew X")
        << copies.mid(0, 20) + singles.mid(40) << singles + copies.mid(0, 20) << drewX;

    std::mt19937 generator(11);
    for (int seed = 0; seed < 8; ++seed) {
        const QStringList pool = randomNames(generator, 160, 40, 35);
        QTest::newRow(qPrintable(QStringLiteral("heavy name %1").arg(seed)))
            << randomNames(generator, 120, 40, 35) << pool << QList<ResultPair>{};
    }
}

void TestDraw::manyCopiesMatchOneDrawAtATime()
{
    QFETCH(QStringList, givers);
    QFETCH(QStringList, pool);
    QFETCH(QList<ResultPair>, results);

    for (unsigned seed = 1; seed <= 40; ++seed) {
        QStringList slowPool = pool;
        QList<ResultPair> slowPairs;
        QString slowStranded;
        std::mt19937 reference(seed);
        const bool slow = referenceRun(
            givers, slowPool, results, [&reference] { return std::uint32_t(reference()); }, slowPairs, slowStranded);

        for (const bool stopEarly : {false, true}) {
            std::mt19937 generator(seed);
            QStringList fastPool = pool;
            QList<ResultPair> fastPairs;
            QString fastStranded;
            const bool fast =
                autoPickRun(givers, fastPool, results, [&generator] { return std::uint32_t(generator()); }, fastPairs,
                            fastStranded, {.stopWhenBoundToFail = stopEarly});
            QCOMPARE(fast, slow);
            if (fast) {
                QCOMPARE(fastPairs, slowPairs);
                QCOMPARE(fastPool, slowPool);
            } else if (!stopEarly) {
                QCOMPARE(fastStranded, slowStranded);
            } else {
                // Stopping early names a giver of the group that cannot all be served.
                QVERIFY2(givers.contains(fastStranded), qPrintable(fastStranded));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestDraw)
#include "tst_draw.moc"
