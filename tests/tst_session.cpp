/*
 * Tests the Session that pairs givers with recipients by drawing from a hat. It covers entering
 * names, the rule that maps a 32-bit random value to a candidate index, and which candidates a
 * giver may draw. It also covers single draws and returns, and the automatic pick that starts over
 * after a dead end or gives up. Random values come from Draws, a scripted queue turned into a
 * RandomSource, so each expected pair can be traced by hand; one data-driven test instead compares
 * autoPickRun with referenceRun under identically seeded generators. The last test spies on the
 * three item models to see whether a change reaches views as one reset or as row insertions, and
 * whether selections survive it.
 */
#include "ReferenceDraw.h"
#include "session/Session.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <deque>
#include <random>

namespace
{

std::uint32_t r(double value)
{
    return std::uint32_t(std::ldexp(value, 32));
}

// Answers draws from a list of r values, failing the test if a draw asks for more.
struct Draws {
    std::deque<std::uint32_t> values;
    int taken = 0;

    // Converts each fraction with r in the order given, so the first listed value answers the
    // first draw.
    explicit Draws(std::initializer_list<double> list)
    {
        for (double value : list)
            values.push_back(r(value));
    }
    RandomSource source()
    {
        // The lambda holds this, so the Draws object must outlive every use of the returned
        // source. taken counts every call, including one that finds the queue empty, which fails
        // the test and returns 0.
        return [this] {
            ++taken;
            if (values.empty()) {
                QTest::qFail("a draw took more random values than the test gave", __FILE__, __LINE__);
                return 0u;
            }
            const std::uint32_t value = values.front();
            values.pop_front();
            return value;
        };
    }
};

// Builds the expected results list from giver–recipient literals, in order, for comparing with
// session.results().
QList<ResultPair> pairs(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<ResultPair> result;
    for (const auto& [giver, recipient] : list)
        result.append({QString::fromUtf8(giver), QString::fromUtf8(recipient)});
    return result;
}

} // namespace

// Each slot is a test case; a slot with a _data partner runs once for each row that partner adds.
class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void enteredNamesGoToBothPoolsInOrder();
    void drawIndexRule_data();
    void drawIndexRule();
    void drawForSelectedGiver();
    void drawExcludesSelfAndWhoeverDrewTheGiver();
    void namesDifferingInCaseAreDifferent();
    void drawnRecipientLeavesOnlyItsFirstCopy();
    void drawWithoutCandidateChangesNothing();
    void returnAndFindPairs();
    void autoPickDrawsTopToBottom();
    void autoPickRetriesAfterDeadEnd();
    void autoPickGivesUpWhenNoRunCanComplete();
    void autoPickMatchesOneDrawAtATime_data();
    void autoPickMatchesOneDrawAtATime();
    void bulkChangesReachViewsAsOneReset_data();
    void bulkChangesReachViewsAsOneReset();
};

void TestSession::enteredNamesGoToBothPoolsInOrder()
{
    Session session;
    session.enterName("A");
    session.enterNames({"B", "C"});
    QCOMPARE(session.givers(), QStringList({"A", "B", "C"}));
    QCOMPARE(session.recipients(), QStringList({"A", "B", "C"}));
    QVERIFY(session.results().isEmpty());
    QCOMPARE(session.giverModel()->rowCount(), 3);
    QCOMPARE(session.recipientModel()->index(2, 0).data().toString(), QString("C"));
}

void TestSession::drawIndexRule_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("candidates");
    QTest::addColumn<int>("index");

    // justAbove is one step of the 32-bit draw value as a fraction, so largest is the highest r a
    // draw can give. The rows expect r × (candidates − 1) rounded to nearest with ties to even:
    // with three candidates r=0.75 gives 1.5, which goes to 2, and r=0.25 gives 0.5, which goes to
    // 0.
    const double justAbove = std::ldexp(1.0, -32);
    const double largest = 1.0 - justAbove;
    QTest::newRow("one candidate, any r") << largest << 1 << 0;
    QTest::newRow("two, r=0.5 ties to the first") << 0.5 << 2 << 0;
    QTest::newRow("two, just above 0.5") << 0.5 + justAbove << 2 << 1;
    QTest::newRow("three, r=0") << 0.0 << 3 << 0;
    QTest::newRow("three, r=0.25 ties to the first") << 0.25 << 3 << 0;
    QTest::newRow("three, just above 0.25") << 0.25 + justAbove << 3 << 1;
    QTest::newRow("three, just below 0.75") << 0.75 - justAbove << 3 << 1;
    QTest::newRow("three, r=0.75 ties to the third") << 0.75 << 3 << 2;
    QTest::newRow("three, largest r") << largest << 3 << 2;
    // Five candidates scale r by 4, so 0.125, 0.375 and 0.625 land exactly on 0.5, 1.5 and 2.5.
    QTest::newRow("five, 0.5 ties down to even 0") << 0.125 << 5 << 0;
    QTest::newRow("five, 1.5 ties up to even 2") << 0.375 << 5 << 2;
    QTest::newRow("five, 2.5 ties down to even 2") << 0.625 << 5 << 2;
    // (1 − 2^-32) × 32766 is just under 32766 and rounds to it, so the last candidate is reachable
    // at the largest r.
    QTest::newRow("limit, largest r") << largest << 32767 << 32766;
}

void TestSession::drawIndexRule()
{
    QFETCH(double, r);
    QFETCH(int, candidates);
    QFETCH(int, index);
    // ::r names the helper because the fetched local r hides it.
    QCOMPARE(drawIndex(::r(r), candidates), index);
}

void TestSession::drawForSelectedGiver()
{
    Session session;
    session.enterNames({"A", "B", "C", "D"});
    // Selecting C and drawing with r=0 takes A, the first of C's candidates A, B, D. Afterwards
    // candidates() still lists that set, C leaves the givers, A leaves the recipients and the
    // giver selection moves to row 0.
    session.selectGiver(2);
    Draws draws{0.0};
    QCOMPARE(session.drawForSelectedGiver(draws.source()), std::optional<QString>("A"));
    QCOMPARE(session.candidates(), QStringList({"A", "B", "D"}));
    QCOMPARE(session.results(), pairs({{"C", "A"}}));
    QCOMPARE(session.givers(), QStringList({"A", "B", "D"}));
    QCOMPARE(session.recipients(), QStringList({"B", "C", "D"}));
    QCOMPARE(session.selectedGiver(), 0);
}

void TestSession::drawExcludesSelfAndWhoeverDrewTheGiver()
{
    Session session;
    session.enterNames({"A", "B", "C"});
    session.selectGiver(0);
    // A takes B with r=0; the two 0.9 values then go to B and C, each of whom has a single
    // candidate.
    Draws draws{0.0, 0.9, 0.9};
    QCOMPARE(*session.drawForSelectedGiver(draws.source()), QString("B"));
    // B may not draw itself nor A, who drew B: C is the only candidate, whatever r says.
    QCOMPARE(*session.drawForSelectedGiver(draws.source()), QString("C"));
    QCOMPARE(session.candidates(), QStringList({"C"}));
    // C may draw only A, the last name left; once both pools are empty the giver selection is -1.
    QCOMPARE(*session.drawForSelectedGiver(draws.source()), QString("A"));
    QCOMPARE(session.results(), pairs({{"A", "B"}, {"B", "C"}, {"C", "A"}}));
    QVERIFY(session.givers().isEmpty());
    QVERIFY(session.recipients().isEmpty());
    QCOMPARE(session.selectedGiver(), -1);
}

void TestSession::namesDifferingInCaseAreDifferent()
{
    const auto results = pairs({{"Bob", "ann"}});
    // Names match only when equal character for character: ann excludes itself and Bob, who drew
    // ann, while Ann, ann with a trailing space, and bob all stay.
    QCOMPARE(candidatesFor("ann", {"Ann", "ann", "ann ", "Bob", "bob"}, results), QStringList({"Ann", "ann ", "bob"}));
}

void TestSession::drawnRecipientLeavesOnlyItsFirstCopy()
{
    Session session;
    session.enterNames({"A", "B", "A", "C"});
    // Only the first A goes; a name not in the pool leaves it as it was.
    session.removeDrawnRecipient("A");
    QCOMPARE(session.recipients(), QStringList({"B", "A", "C"}));
    session.removeDrawnRecipient("nobody");
    QCOMPARE(session.recipients(), QStringList({"B", "A", "C"}));
}

void TestSession::drawWithoutCandidateChangesNothing()
{
    // A drew B, B drew C, C drew A: D finds only itself in the hat.
    Session session;
    session.enterNames({"A", "B", "C", "D"});
    session.selectGiver(0);
    Draws draws{0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i)
        QVERIFY(session.drawForSelectedGiver(draws.source()));
    QCOMPARE(session.results(), pairs({{"A", "B"}, {"B", "C"}, {"C", "A"}}));

    // D has no candidate, so the draw gives nullopt, takes no random value (taken stays at 3) and
    // leaves the pools, results and selection unchanged.
    QCOMPARE(session.drawForSelectedGiver(draws.source()), std::nullopt);
    QCOMPARE(draws.taken, 3);
    QCOMPARE(session.givers(), QStringList({"D"}));
    QCOMPARE(session.recipients(), QStringList({"D"}));
    QCOMPARE(session.results().size(), 3);
    QCOMPARE(session.selectedGiver(), 0);
}

void TestSession::returnAndFindPairs()
{
    Session session;
    session.enterName("Cid");
    // recordPair adds to the results without touching the pools, which still hold only Cid.
    session.recordPair("Ann", "Bob");
    session.recordPair("Bob", "Cid");
    // Lookups return the row in the results, or -1 when absent, and compare case-sensitively.
    QCOMPARE(session.findPairByGiver("Bob"), 1);
    QCOMPARE(session.findPairByRecipient("Bob"), 0);
    QCOMPARE(session.findPairByGiver("bob"), -1);

    // Returning a pair removes it from the results and appends its giver and recipient to the ends
    // of their pools.
    session.returnPair(0);
    QCOMPARE(session.givers(), QStringList({"Cid", "Ann"}));
    QCOMPARE(session.recipients(), QStringList({"Cid", "Bob"}));
    QCOMPARE(session.results(), pairs({{"Bob", "Cid"}}));
    session.emptyResults();
    QVERIFY(session.results().isEmpty());
}

void TestSession::autoPickDrawsTopToBottom()
{
    Session session;
    session.enterNames({"A", "B", "C", "D", "E"});
    session.recordPair("X", "Y");
    // Trace: A takes B and B takes C at r=0. C chooses from A, D, E, where 0.5 × 2 = 1 gives D. D
    // chooses from A, E, where 0.9 gives index 1, E. E is left only A. The new pairs follow the
    // carried X→Y.
    Draws draws{0.0, 0.0, 0.5, 0.9, 0.0};
    QVERIFY(session.autoPickAll(draws.source()).completed);
    QCOMPARE(session.results(), pairs({{"X", "Y"}, {"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "E"}, {"E", "A"}}));
    QVERIFY(session.givers().isEmpty());
    QVERIFY(session.recipients().isEmpty());
}

void TestSession::autoPickRetriesAfterDeadEnd()
{
    Session session;
    session.enterNames({"A", "B", "C", "D"});
    // First run: A-B, B-C, C-A and D is stranded. It is thrown away; the second run draws from the top again.
    const double high = 0.99;
    // Second run: A chooses from B, C, D, and 0.99 × 2 rounds to D. B chooses from A, C and takes
    // C. C, barred from B, takes A. D, barred from A, takes B. D's dead end in the first run took
    // no value, hence seven in all.
    Draws draws{0.0, 0.0, 0.0, high, high, high, high};
    const AutoPickOutcome outcome = session.autoPickAll(draws.source());
    QVERIFY(outcome.completed);
    QCOMPARE(draws.taken, 7);
    QCOMPARE(session.results(), pairs({{"A", "D"}, {"B", "C"}, {"C", "A"}, {"D", "B"}}));
    QVERIFY(session.recipients().isEmpty());
}

void TestSession::autoPickGivesUpWhenNoRunCanComplete()
{
    Session session;
    session.enterNames({"A", "B", "C", "D"});
    session.selectGiver(0);
    // After three draws D faces only itself, and every scripted value is used up, so the auto pick
    // below passes only if it takes none.
    Draws draws{0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i)
        session.drawForSelectedGiver(draws.source());
    session.selectRecipient(0);
    const auto before = std::tuple(session.givers(), session.recipients(), session.results());

    // A failed pick names the stranded giver and leaves the pools, results and recipient selection
    // as they were.
    const AutoPickOutcome outcome = session.autoPickAll(draws.source(), 5);
    QVERIFY(!outcome.completed);
    QCOMPARE(outcome.strandedGiver, QString("D"));
    QCOMPARE(std::tuple(session.givers(), session.recipients(), session.results()), before);
    QCOMPARE(session.selectedRecipient(), 0);

    // A giver pool left over after the recipient pool was emptied strands its first giver.
    Session empty;
    empty.enterNames({"A", "B"});
    empty.recordPair("X", "Y");
    // Removing the first recipient until none remain leaves givers A and B with nothing to draw.
    while (!empty.recipients().isEmpty())
        empty.removeDrawnRecipient(empty.recipients().first());
    QCOMPARE(empty.autoPickAll(draws.source()).strandedGiver, QString("A"));
}

void TestSession::autoPickMatchesOneDrawAtATime_data()
{
    QTest::addColumn<QStringList>("givers");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<QList<ResultPair>>("results");

    // A fixed seed keeps the generated rows the same from run to run. names picks count names from
    // an alphabet of size alphabet, so repeats, and givers who also sit in the pool, are common.
    std::mt19937 generator(7);
    const auto names = [&generator](int count, int alphabet) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("n%1").arg(std::uniform_int_distribution<int>(0, alphabet - 1)(generator)));
        return list;
    };
    QStringList distinct;
    for (int i = 0; i < 300; ++i)
        distinct.append(QStringLiteral("p%1").arg(i));
    QTest::newRow("distinct names") << distinct << distinct << QList<ResultPair>();
    // Givers p100 to p299 draw from pool p50 to p299 with pairs already made, which bars, for
    // example, p150 from drawing p60, who drew p150.
    QTest::newRow("results carried in") << distinct.mid(100) << distinct.mid(50)
                                        << QList<ResultPair>{{"p0", "p100"}, {"p100", "p1"}, {"p60", "p150"}};
    for (int seed = 0; seed < 6; ++seed) {
        // pool is generated before its givers, so the two take successive stretches of the
        // generator's sequence.
        const QStringList pool = names(80, 12);
        QTest::newRow(qPrintable(QStringLiteral("duplicates %1").arg(seed)))
            << names(40, 12) << pool << QList<ResultPair>{};
    }
    // Forty copies of the giver's own name ahead of everyone else: the search for a candidate must step past them.
    QStringList crowded(40, "Gus");
    crowded += QStringList({"Ann", "Bob", "Cid"});
    QTest::newRow("crowd of own name") << QStringList({"Gus", "Gus", "Ann"}) << crowded << QList<ResultPair>{};
}

void TestSession::autoPickMatchesOneDrawAtATime()
{
    QFETCH(QStringList, givers);
    QFETCH(QStringList, pool);
    QFETCH(QList<ResultPair>, results);

    // Each seed gives both runs the same random sequence, so they agree only if they take values
    // in the same order and map them to the same candidates. On success the pairs and the leftover
    // pool must match; on failure only the stranded giver is compared.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 a(seed);
        std::mt19937 b(seed);
        QStringList fastPool = pool;
        QStringList slowPool = pool;
        QList<ResultPair> fastPairs;
        QList<ResultPair> slowPairs;
        QString fastStranded;
        QString slowStranded;
        // Each run gets its own copy of the pool to change, and the two copies are compared
        // afterwards.
        const bool fast = autoPickRun(
            givers, fastPool, results, [&a] { return std::uint32_t(a()); }, fastPairs, fastStranded);
        const bool slow = referenceRun(
            givers, slowPool, results, [&b] { return std::uint32_t(b()); }, slowPairs, slowStranded);
        QCOMPARE(fast, slow);
        if (fast) {
            QCOMPARE(fastPairs, slowPairs);
            QCOMPARE(fastPool, slowPool);
        } else {
            QCOMPARE(fastStranded, slowStranded);
        }
    }
}

void TestSession::bulkChangesReachViewsAsOneReset_data()
{
    // Per model, in the order givers, recipients, results.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("resets");
    QTest::addColumn<QList<int>>("insertions");
    QTest::newRow("entering names") << "enter" << QList<int>{1, 1, 0} << QList<int>{0, 0, 0};
    QTest::newRow("entering one name") << "enter one" << QList<int>{0, 0, 0} << QList<int>{1, 1, 0};
    QTest::newRow("auto pick all") << "auto pick" << QList<int>{1, 1, 1} << QList<int>{0, 0, 0};
    QTest::newRow("return all") << "return all" << QList<int>{1, 1, 1} << QList<int>{0, 0, 0};
    // A single draw inserts one result row and neither resets nor inserts rows in the pools.
    QTest::newRow("one draw") << "draw" << QList<int>{0, 0, 0} << QList<int>{0, 0, 1};
}

void TestSession::bulkChangesReachViewsAsOneReset()
{
    // A screen reader hears of inserted rows one event per row, and of a reset once: a change to many rows is a
    // reset, and the selection survives it.
    QFETCH(QString, change);
    QFETCH(QList<int>, resets);
    QFETCH(QList<int>, insertions);
    Session session;
    session.enterNames({"A", "B", "C", "D"});
    session.recordPair("X", "Y");
    session.recordPair("Y", "X");
    session.selectGiver(1);
    session.selectRecipient(2);
    session.selectResult(1);

    const QList<QAbstractItemModel*> models = {session.giverModel(), session.recipientModel(), session.resultsModel()};
    // QSignalSpy is a QObject and can be neither copied nor moved, so the spies are held by
    // pointer.
    std::vector<std::unique_ptr<QSignalSpy>> reset;
    std::vector<std::unique_ptr<QSignalSpy>> inserted;
    for (QAbstractItemModel* model : models) {
        reset.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
        inserted.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsInserted));
    }

    // For the auto pick, A takes B and B takes C; C chooses from A, D, where 0.9 gives D; D takes
    // A. The single draw uses the first 0.0 for B, the selected giver, whose candidates start with
    // A.
    Draws draws{0.0, 0.0, 0.9, 0.0};
    if (change == "enter") {
        session.enterNames({"E", "F", "G"});
    } else if (change == "enter one") {
        session.enterName("E");
    } else if (change == "auto pick") {
        QVERIFY(session.autoPickAll(draws.source()).completed);
    } else if (change == "return all") {
        session.returnAllPairs();
    } else {
        QVERIFY(session.drawForSelectedGiver(draws.source()));
    }
    QList<int> resetCounts;
    QList<int> insertCounts;
    for (qsizetype i = 0; i < models.size(); ++i) {
        resetCounts.append(int(reset.at(std::size_t(i))->size()));
        insertCounts.append(int(inserted.at(std::size_t(i))->size()));
    }
    QCOMPARE(resetCounts, resets);
    QCOMPARE(insertCounts, insertions);
    // Entering names keeps giver row 1 and recipient row 2 selected.
    if (change == "enter" || change == "enter one") {
        QCOMPARE(session.selectedGiver(), 1);
        QCOMPARE(session.selectedRecipient(), 2);
    }
    // The auto pick resets the results model, yet result row 1 stays selected.
    if (change == "auto pick")
        QCOMPARE(session.selectedResult(), 1);
}

// Runs the tests without a GUI application; the moc include below is needed because TestSession, a
// Q_OBJECT class, is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
