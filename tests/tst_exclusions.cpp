// Exclusions: the extended draw rule, households, the exact complete draw and its explanations, "Giver > Recipient"
// files, and the dialog and warnings of the main window.

#include "ReferenceDraw.h"
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/FrmExcl.h"
#include "forms/LongTask.h"
#include "output/Module2.h"
#include "output/PairFile.h"
#include "output/ResultsFormat.h"
#include "session/CompleteDraw.h"
#include "session/Session.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <random>

namespace
{

const Desktop::Message AutoPickQuestion{"Please Confirm", "Automatically pick all names remaining in the list?",
                                        Desktop::Icon::Question, Desktop::Buttons::OkCancel};
const Desktop::Message PickWarning{"Please Confirm",
                                   "This pick would leave the others without a complete draw: somebody still to pick "
                                   "could not be given a name. Pick anyway?",
                                   Desktop::Icon::Question, Desktop::Buttons::OkCancel};

Exclusions exclusionsOf(std::initializer_list<std::pair<const char*, const char*>> pairs,
                        std::initializer_list<QStringList> households = {})
{
    Exclusions exclusions;
    for (const auto& [giver, recipient] : pairs)
        exclusions.addPair(giver, recipient);
    for (const QStringList& household : households)
        exclusions.addHousehold(household);
    return exclusions;
}

// Every rule of a complete draw: everybody drew once, nobody themself, no pair both ways, no exclusion.
void verifyCompleteDraw(const Session& session, const QStringList& givers, const QList<ResultPair>& before)
{
    QVERIFY(session.givers().isEmpty());
    const QList<ResultPair>& results = session.results();
    QCOMPARE(results.mid(0, before.size()), before);
    QStringList drew;
    QSet<QPair<QString, QString>> pairs;
    for (const ResultPair& pair : results) {
        QVERIFY2(pair.giver != pair.recipient, qPrintable(pair.giver));
        QVERIFY2(!session.exclusions().excludes(pair.giver, pair.recipient),
                 qPrintable(pair.giver + " > " + pair.recipient));
        pairs.insert({pair.giver, pair.recipient});
    }
    for (const auto& [giver, recipient] : pairs)
        QVERIFY2(!pairs.contains({recipient, giver}), qPrintable(giver + " <> " + recipient));
    for (const ResultPair& pair : results.mid(before.size()))
        drew.append(pair.giver);
    QCOMPARE(drew, givers);
}

QString obstacleOf(const QStringList& givers, const QStringList& pool, const QList<ResultPair>& results,
                   const Exclusions& exclusions)
{
    CompleteDraw search(givers, pool, results, exclusions);
    if (search.decide() != CompleteDraw::Status::Impossible)
        return QStringLiteral("(possible)");
    return describeObstacle(search.obstacle());
}

} // namespace

class TestExclusions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void ruleLeavesOutExcludedNames_data();
    void ruleLeavesOutExcludedNames();
    void householdsAndEntries();
    void renameCarriesIntoExclusions_data();
    void renameCarriesIntoExclusions();
    void fastRunMatchesOneDrawAtATime_data();
    void fastRunMatchesOneDrawAtATime();
    void completeDrawFoundWhereRunsDeadEnd();
    void completeDrawDiffersBetweenCommands();
    void impossibleDrawExplained_data();
    void impossibleDrawExplained();
    void longObstaclesAreCutShort();
    void autoPickAllExplainsAndChangesNothing();
    void exactAgainstEveryDraw();
    void cancelledSearchChangesNothing();
    void longTaskShowsProgressAndCancels();

    void resultsFileRoundTrip();
    void pairFilesAreUntrustedText_data();
    void pairFilesAreUntrustedText();

    void menuAndDialog();
    void dialogFiles();
    void pickWarnsBeforeBreakingTheDraw_data();
    void pickWarnsBeforeBreakingTheDraw();
};

void TestExclusions::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    switchOffStartupScreen();
}

void TestExclusions::ruleLeavesOutExcludedNames_data()
{
    QTest::addColumn<QString>("giver");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<QList<ResultPair>>("results");
    QTest::addColumn<Exclusions>("exclusions");
    QTest::addColumn<QStringList>("candidates");

    const QStringList pool = {"Ann", "Bob", "Cid", "Bob", "Dee", "ann"};
    QTest::newRow("no exclusions") << "Ann" << pool << QList<ResultPair>{} << Exclusions{}
                                   << QStringList{"Bob", "Cid", "Bob", "Dee", "ann"};
    QTest::newRow("a pair leaves out every copy")
        << "Ann" << pool << QList<ResultPair>{} << exclusionsOf({{"Ann", "Bob"}}) << QStringList{"Cid", "Dee", "ann"};
    QTest::newRow("a pair is one way") << "Bob" << pool << QList<ResultPair>{} << exclusionsOf({{"Ann", "Bob"}})
                                       << QStringList{"Ann", "Cid", "Dee", "ann"};
    QTest::newRow("names are case-sensitive")
        << "Ann" << pool << QList<ResultPair>{} << exclusionsOf({{"Ann", "ann"}, {"ann", "Cid"}})
        << QStringList{"Bob", "Cid", "Bob", "Dee"};
    QTest::newRow("household") << "Cid" << pool << QList<ResultPair>{} << exclusionsOf({}, {{"Bob", "Cid", "Dee"}})
                               << QStringList{"Ann", "ann"};
    QTest::newRow("with results and a name not in play")
        << "Dee" << pool << QList<ResultPair>{{"Cid", "Dee"}} << exclusionsOf({{"Dee", "Ann"}, {"Dee", "Zed"}})
        << QStringList{"Bob", "Bob", "ann"};
}

void TestExclusions::ruleLeavesOutExcludedNames()
{
    QFETCH(QString, giver);
    QFETCH(QStringList, pool);
    QFETCH(QList<ResultPair>, results);
    QFETCH(Exclusions, exclusions);
    QFETCH(QStringList, candidates);
    QCOMPARE(candidatesFor(giver, pool, results, &exclusions), candidates);
}

// Correcting a name in a pool keeps who that person may not draw, once the old spelling stands nowhere else.
void TestExclusions::renameCarriesIntoExclusions_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("giverIndex");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    const QStringList names{"Ann", "Bob", "Cid"};
    QTest::newRow("pair follows") << names << 0 << "Anne" << QStringList{"Ann > Bob", "Cid > Ann"}
                                  << QStringList{"Anne > Bob", "Cid > Anne"};
    QTest::newRow("household follows") << names << 1 << "Rob" << QStringList{"Ann, Bob and Cid (household)"}
                                       << QStringList{"Ann, Rob and Cid (household)"};
    QTest::newRow("another copy still stands") << QStringList{"Ann", "Bob", "Cid", "Ann"} << 0 << "Anne"
                                               << QStringList{"Ann > Bob"} << QStringList{"Ann > Bob"};
    QTest::newRow("a pair with itself is dropped")
        << names << 0 << "Bob" << QStringList{"Ann > Bob", "Cid > Ann"} << QStringList{"Cid > Bob"};
    QTest::newRow("case matters") << names << 0 << "ann" << QStringList{"Ann > Bob"} << QStringList{"ann > Bob"};
    QTest::newRow("unchanged text") << names << 0 << "Ann" << QStringList{"Ann > Bob"} << QStringList{"Ann > Bob"};
}

void TestExclusions::renameCarriesIntoExclusions()
{
    QFETCH(QStringList, names);
    QFETCH(int, giverIndex);
    QFETCH(QString, newName);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    Session session;
    session.enterNames(names);
    Exclusions exclusions;
    for (const QString& entry : before) {
        if (entry.endsWith(" (household)"))
            exclusions.addHousehold(QStringList{names.at(0), names.at(1), names.at(2)});
        else
            exclusions.addPair(entry.section(" > ", 0, 0), entry.section(" > ", 1));
    }
    session.setExclusions(exclusions);

    QVERIFY(session.renameInPool(Session::Pool::Giver, giverIndex, [&](const QString&) { return newName; }));
    QStringList described;
    for (const Exclusions::Entry& entry : session.exclusions().entries())
        described.append(Exclusions::describe(entry));
    QCOMPARE(described, after);
}

void TestExclusions::householdsAndEntries()
{
    Exclusions exclusions;
    QVERIFY(exclusions.addPair("Ann", "Bob"));
    QVERIFY(!exclusions.addPair("Ann", "Bob"));
    QVERIFY(!exclusions.addPair("Ann", "Ann"));
    QVERIFY(!exclusions.addHousehold({"Cid", "Cid"}));
    QVERIFY(exclusions.addHousehold({"Cid", "Dee", "Cid", "Eve"}));
    QCOMPARE(exclusions.entries().size(), 2);
    QCOMPARE(Exclusions::describe(exclusions.entries().at(0)), QString("Ann > Bob"));
    QCOMPARE(Exclusions::describe(exclusions.entries().at(1)), QString("Cid, Dee and Eve (household)"));
    QVERIFY(exclusions.excludes("Eve", "Cid"));
    QVERIFY(exclusions.excludes("Cid", "Eve"));
    QVERIFY(!exclusions.excludes("Bob", "Ann"));
    QCOMPARE(exclusions.pairs(), (QList<ResultPair>{{"Ann", "Bob"},
                                                    {"Cid", "Dee"},
                                                    {"Cid", "Eve"},
                                                    {"Dee", "Cid"},
                                                    {"Dee", "Eve"},
                                                    {"Eve", "Cid"},
                                                    {"Eve", "Dee"}}));
    exclusions.removeAt(0);
    QVERIFY(!exclusions.excludes("Ann", "Bob"));
    QVERIFY(exclusions.excludes("Dee", "Eve"));
    QCOMPARE(joinNames({"A"}), QString("A"));
    QCOMPARE(joinNames({"A", "B"}), QString("A and B"));
}

void TestExclusions::fastRunMatchesOneDrawAtATime_data()
{
    QTest::addColumn<QStringList>("givers");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<Exclusions>("exclusions");

    std::mt19937 generator(5);
    for (int seed = 0; seed < 6; ++seed) {
        const QStringList pool = randomNames(generator, 90, 30, seed % 2 == 0 ? 0 : 30);
        Exclusions exclusions;
        for (int i = 0; i < 40; ++i) {
            const QStringList pair = randomNames(generator, 2, 30, 10);
            exclusions.addPair(pair.at(0), pair.at(1));
        }
        exclusions.addHousehold(randomNames(generator, 4, 30));
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed)))
            << randomNames(generator, 60, 30, seed % 2 == 0 ? 0 : 30) << pool << exclusions;
    }
}

void TestExclusions::fastRunMatchesOneDrawAtATime()
{
    QFETCH(QStringList, givers);
    QFETCH(QStringList, pool);
    QFETCH(Exclusions, exclusions);

    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 a(seed);
        std::mt19937 b(seed);
        QStringList fastPool = pool;
        QStringList slowPool = pool;
        QList<ResultPair> fastPairs;
        QList<ResultPair> slowPairs;
        QString fastStranded;
        QString slowStranded;
        AutoPickRuns runs(givers, pool, {}, &exclusions);
        const bool fast = runs.run([&a] { return std::uint32_t(a()); }, fastPairs, fastStranded);
        // The reference: one draw at a time, with the exclusions in the candidate rule.
        QList<ResultPair> results;
        bool slow = true;
        for (const QString& giver : givers) {
            const QStringList candidates = candidatesFor(giver, slowPool, results, &exclusions);
            if (candidates.isEmpty()) {
                slowStranded = giver;
                slow = false;
                break;
            }
            const QString recipient = candidates.at(drawIndex(std::uint32_t(b()), int(candidates.size())));
            results.append({giver, recipient});
            slowPairs.append({giver, recipient});
            slowPool.removeAt(slowPool.indexOf(recipient));
        }
        QCOMPARE(fast, slow);
        if (fast) {
            QCOMPARE(fastPairs, slowPairs);
            QCOMPARE(runs.remainingPool(), slowPool);
        } else {
            QCOMPARE(fastStranded, slowStranded);
        }
    }
}

void TestExclusions::completeDrawFoundWhereRunsDeadEnd()
{
    // Ten singles draw first and must all draw from one household of ten, who in turn can only draw the singles:
    // a random run nearly always hands a single another single and strands a household member.
    QStringList singles;
    QStringList household;
    for (int i = 0; i < 10; ++i) {
        singles.append(QStringLiteral("S%1").arg(i));
        household.append(QStringLiteral("H%1").arg(i));
    }
    const QStringList names = singles + household;
    const Exclusions exclusions = exclusionsOf({}, {household});
    int deadEnds = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 generator(seed);
        QList<ResultPair> pairs;
        QString stranded;
        AutoPickRuns runs(names, names, {}, &exclusions);
        deadEnds += runs.run([&generator] { return std::uint32_t(generator()); }, pairs, stranded) ? 0 : 1;
    }
    QVERIFY2(deadEnds >= 19, qPrintable(QString::number(deadEnds)));

    for (unsigned seed = 1; seed <= 10; ++seed) {
        Session session;
        session.enterNames(names);
        session.setExclusions(exclusionsOf({}, {household}));
        std::mt19937 generator(seed);
        const AutoPickOutcome outcome = session.autoPickAll([&generator] { return std::uint32_t(generator()); });
        QVERIFY(outcome.completed);
        verifyCompleteDraw(session, names, {});
        for (int i = 0; i < 10; ++i) {
            QVERIFY(household.contains(session.results().at(i).recipient));
            QVERIFY(singles.contains(session.results().at(10 + i).recipient));
        }
    }
}

void TestExclusions::completeDrawDiffersBetweenCommands()
{
    // Only the exact search can complete this one (the random runs are never given a chance to), and repeated
    // commands must not always give the same draw.
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names.append(QStringLiteral("P%1").arg(i));
    QSet<QString> draws;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Session session;
        session.enterNames(names);
        session.setExclusions(exclusionsOf({}, {names.mid(0, 100)}));
        std::mt19937 generator(seed);
        QVERIFY(session.autoPickAll([&generator] { return std::uint32_t(generator()); }).completed);
        verifyCompleteDraw(session, names, {});
        QStringList recipients;
        for (const ResultPair& pair : session.results())
            recipients.append(pair.recipient);
        draws.insert(recipients.join(","));
    }
    QCOMPARE(draws.size(), 4);
}

void TestExclusions::impossibleDrawExplained_data()
{
    QTest::addColumn<QStringList>("givers");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<QList<ResultPair>>("results");
    QTest::addColumn<Exclusions>("exclusions");
    QTest::addColumn<QString>("explanation");

    const QStringList five = {"Ann", "Bob", "Cid", "Dee", "Eve"};
    QTest::newRow("household of three among five")
        << five << five << QList<ResultPair>{} << exclusionsOf({}, {{"Ann", "Bob", "Cid"}})
        << "Ann, Bob and Cid can only draw Dee and Eve.";
    QTest::newRow("one giver excluded from everyone")
        << five << five << QList<ResultPair>{}
        << exclusionsOf({{"Cid", "Ann"}, {"Cid", "Bob"}, {"Cid", "Dee"}, {"Cid", "Eve"}})
        << "Cid can draw nobody left in the hat.";
    QTest::newRow("two who can only draw each other")
        << QStringList{"Ann", "Bob"} << QStringList{"Ann", "Bob"} << QList<ResultPair>{{"Cid", "Dee"}} << Exclusions{}
        << "Bob can draw nobody left in the hat. (Ann must draw Bob, who may then not draw Ann back.)";
    // The smallest group is named: Dee alone, not the whole household.
    QTest::newRow("last year's pair and a household")
        << five << five << QList<ResultPair>{} << exclusionsOf({{"Dee", "Eve"}}, {{"Ann", "Bob", "Cid", "Dee"}})
        << "Dee can draw nobody left in the hat.";
    QStringList big;
    for (int i = 0; i < 12; ++i)
        big.append(QStringLiteral("N%1").arg(i));
    // Any four of the nine are already too many for the three names outside.
    QTest::newRow("large household") << big << big << QList<ResultPair>{} << exclusionsOf({}, {big.mid(0, 9)})
                                     << "N0, N1, N2 and N3 can only draw N9, N10 and N11.";
}

void TestExclusions::longObstaclesAreCutShort()
{
    DrawObstacle obstacle;
    for (int i = 0; i < 30; ++i)
        obstacle.givers.append(QStringLiteral("M%1").arg(i));
    obstacle.copies.insert("M0", 16383);
    obstacle.allowed = {"Out", "<b>In</b>"};
    QCOMPARE(describeObstacle(obstacle),
             QString("M0 (16,383 times), M1, M2, M3, M4, M5, M6, M7 and 22 others can only draw Out and <b>In</b>."));
}

void TestExclusions::impossibleDrawExplained()
{
    QFETCH(QStringList, givers);
    QFETCH(QStringList, pool);
    QFETCH(QList<ResultPair>, results);
    QFETCH(Exclusions, exclusions);
    QFETCH(QString, explanation);
    QCOMPARE(obstacleOf(givers, pool, results, exclusions), explanation);
}

void TestExclusions::autoPickAllExplainsAndChangesNothing()
{
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid", "Dee", "Eve"});
    window.session().setExclusions(exclusionsOf({}, {{"Ann", "Bob", "Cid"}}));
    desktop.expect(AutoPickQuestion, Desktop::Answer::Ok);
    desktop.expect({"Alert",
                    "No recipient could be found for every giver: Ann, Bob and Cid can only draw Dee and Eve. Nothing "
                    "has been picked. Return some results to the pools or remove some exclusions, then try again.",
                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    trigger(&window, "mnufileauto");
    QCOMPARE(window.session().givers().size(), 5);
    QVERIFY(window.session().results().isEmpty());
    VERIFY_SCRIPT_DONE(desktop);
}

// Whether any complete draw exists, by trying every assignment of pool positions to givers.
bool someDrawExists(const QStringList& givers, const QStringList& pool, const QList<ResultPair>& results,
                    const Exclusions& exclusions)
{
    if (givers.size() > pool.size())
        return false;
    std::vector<int> positions(pool.size());
    std::iota(positions.begin(), positions.end(), 0);
    do {
        QSet<QPair<QString, QString>> pairs;
        for (const ResultPair& pair : results)
            pairs.insert({pair.giver, pair.recipient});
        bool fine = true;
        for (int i = 0; i < givers.size() && fine; ++i) {
            const QString& giver = givers.at(i);
            const QString& recipient = pool.at(positions[i]);
            fine = giver != recipient && !exclusions.excludes(giver, recipient) && !pairs.contains({recipient, giver});
            pairs.insert({giver, recipient});
        }
        if (fine)
            return true;
    } while (std::next_permutation(positions.begin(), positions.end()));
    return false;
}

void TestExclusions::exactAgainstEveryDraw()
{
    // Small exchanges with names twice, results and random exclusions: the search must agree with trying every
    // draw, and a draw it finds must keep every rule.
    std::mt19937 generator(13);
    int possible = 0;
    int impossible = 0;
    for (int round = 0; round < 400; ++round) {
        const int size = std::uniform_int_distribution<int>(2, 6)(generator);
        const QStringList names = randomNames(generator, size, 5);
        QList<ResultPair> results;
        for (int i = 0; i < std::uniform_int_distribution<int>(0, 2)(generator); ++i) {
            const QStringList pair = randomNames(generator, 2, 5);
            results.append({pair.at(0), pair.at(1)});
        }
        Exclusions exclusions;
        for (int i = 0; i < std::uniform_int_distribution<int>(0, 4)(generator); ++i) {
            const QStringList pair = randomNames(generator, 2, 5);
            exclusions.addPair(pair.at(0), pair.at(1));
        }
        if (std::uniform_int_distribution<int>(0, 3)(generator) == 0)
            exclusions.addHousehold(randomNames(generator, 3, 5));

        const bool exists = someDrawExists(names, names, results, exclusions);
        CompleteDraw search(names, names, results, exclusions);
        std::mt19937 draws(round);
        const CompleteDraw::Status status = search.solve([&draws] { return std::uint32_t(draws()); });
        QCOMPARE(status == CompleteDraw::Status::Found, exists);
        if (!exists) {
            ++impossible;
            QVERIFY(!describeObstacle(search.obstacle()).isEmpty());
            continue;
        }
        ++possible;
        QSet<QPair<QString, QString>> all;
        for (const ResultPair& pair : results + search.newPairs())
            all.insert({pair.giver, pair.recipient});
        for (const ResultPair& pair : search.newPairs()) {
            QVERIFY(pair.giver != pair.recipient);
            QVERIFY(!exclusions.excludes(pair.giver, pair.recipient));
            QVERIFY(!all.contains({pair.recipient, pair.giver}));
        }
        QStringList givers;
        for (const ResultPair& pair : search.newPairs())
            givers.append(pair.giver);
        QCOMPARE(givers, names);
        QStringList drawn;
        for (const ResultPair& pair : search.newPairs())
            drawn.append(pair.recipient);
        std::sort(drawn.begin(), drawn.end());
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(drawn, sorted);
        QVERIFY(search.remainingPool().isEmpty());
    }
    QVERIFY(possible > 50 && impossible > 50);
}

void TestExclusions::cancelledSearchChangesNothing()
{
    Session session;
    session.enterNames({"Ann", "Bob", "Cid", "Dee"});
    const AutoPickOutcome outcome = session.autoPickAll([] { return 0u; }, 64, [] { return false; });
    QVERIFY(!outcome.completed);
    QVERIFY(outcome.cancelled);
    QCOMPARE(session.givers().size(), 4);
    QVERIFY(session.results().isEmpty());
}

void TestExclusions::longTaskShowsProgressAndCancels()
{
    Form2 window;
    window.show();
    LongTask task(&window, "Auto picking...");
    const KeepGoing keepGoing = task.keepGoing();
    QVERIFY(keepGoing());
    QCOMPARE(window.findChild<QProgressDialog*>("LongTaskProgress"), nullptr);
    QTest::qWait(600);
    QVERIFY(keepGoing());
    auto* progress = window.findChild<QProgressDialog*>("LongTaskProgress");
    QVERIFY(progress != nullptr && progress->isVisible());
    QCOMPARE(progress->labelText(), QString("Auto picking..."));
    progress->cancel();
    QVERIFY(!keepGoing());
}

void TestExclusions::resultsFileRoundTrip()
{
    // A results file as the program writes it; a name holding " > " is split at the first one.
    const QList<ResultPair> pairs = {{"Ann", "Bob"}, {"Bob > Jr", "Cid"}, {"Cid", " Zoë "}, {"李", "<b>&amp;</b>"}};
    const QByteArray file = writeResults(pairs);
    const PairFile read = pairsFromResultsText(file);
    QVERIFY(read.ok);
    QCOMPARE(read.pairs,
             (QList<ResultPair>{{"Ann", "Bob"}, {"Bob", "Jr > Cid"}, {"Cid", " Zoë "}, {"李", "<b>&amp;</b>"}}));

    // An exclusion list saved and loaded again keeps every pair, households spelt out.
    const Exclusions exclusions = exclusionsOf({{"Zoë", "Ann"}, {"<b>x</b>", "&y"}}, {{"Cid", "Dee"}});
    const PairFile again = pairsFromListText(pairListText(exclusions.pairs()));
    QVERIFY(again.ok);
    QCOMPARE(again.pairs, exclusions.pairs());
    // A results file loads as a list too.
    QCOMPARE(pairsFromListText(file).pairs, read.pairs);
}

void TestExclusions::pairFilesAreUntrustedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<ResultPair>>("pairs");

    QTest::newRow("empty") << QByteArray() << false << QList<ResultPair>{};
    QTest::newRow("a name list, no header") << QByteArray("Ann\nBob > Cid\n") << false << QList<ResultPair>{};
    QTest::newRow("header only, bare LF")
        << QByteArray("Tinselpick Results\n================\nGiver > Recipient\n================\n") << true
        << QList<ResultPair>{};
    QTest::newRow("8-bit text, CR line ends, stray lines")
        << QByteArrayLiteral("Tinselpick Results\r================\rGiver > Recipient\r================\r\rJos\xe9 > "
                             "Ann\rno pair here\r\x00 > \x01\r")
        << true << QList<ResultPair>{{QString::fromLatin1("Jos\xe9"), "Ann"}, {QString(QChar(0)), QString(QChar(1))}};
}

void TestExclusions::pairFilesAreUntrustedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QList<ResultPair>, pairs);
    const PairFile read = pairsFromResultsText(bytes);
    QCOMPARE(read.ok, ok);
    QCOMPARE(read.pairs, pairs);
    if (!ok)
        QCOMPARE(read.error, QString("It is not a results file written by Tinselpick."));
}

void TestExclusions::menuAndDialog()
{
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    window.session().setExclusions(exclusionsOf({{"Ann", "Zed"}}));

    // The command sits under the results commands of the Edit menu.
    auto* edit = window.findChild<QMenu*>("mnuedit");
    QStringList names;
    for (QAction* action : edit->actions())
        names.append(action->objectName());
    QCOMPARE(names.mid(names.indexOf("mnueditallback") + 1, 2), QStringList({"mnuedsep2", "mnueditexcl"}));
    QCOMPARE(window.findChild<QAction*>("mnueditexcl")->text(), QString("E&xclusions..."));

    whenModal<FrmExcl>([](FrmExcl* dialog) {
        auto* list = dialog->findChild<QListWidget*>("List1");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QString("Ann > Zed"));
        // Zed is not in this exchange: kept, and greyed.
        QCOMPARE(list->item(0)->foreground().color(), dialog->palette().color(QPalette::Disabled, QPalette::Text));
        dialog->findChild<QComboBox*>("Combo1")->setCurrentText("Bob");
        dialog->findChild<QComboBox*>("Combo2")->setCurrentText("Cid");
        dialog->findChild<QPushButton*>("Command1")->click();
        auto* members = dialog->findChild<QListWidget*>("List2");
        members->item(0)->setSelected(true);
        members->item(3)->setSelected(true);
        dialog->findChild<QPushButton*>("Command2")->click();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(1)->text(), QString("Bob > Cid"));
        QCOMPARE(list->item(2)->text(), QString("Ann and Dee (household)"));
        list->setCurrentRow(0);
        dialog->findChild<QPushButton*>("Command3")->click();
        QCOMPARE(list->count(), 2);
        dialog->findChild<QPushButton*>("Command7")->click();
    });
    trigger(&window, "mnueditexcl");
    QCOMPARE(window.session().exclusions(), exclusionsOf({{"Bob", "Cid"}}, {{"Ann", "Dee"}}));

    // Cancel keeps the list as it was.
    whenModal<FrmExcl>([](FrmExcl* dialog) {
        dialog->findChild<QListWidget*>("List1")->setCurrentRow(0);
        dialog->findChild<QPushButton*>("Command3")->click();
        dialog->findChild<QPushButton*>("Command8")->click();
    });
    trigger(&window, "mnueditexcl");
    QCOMPARE(window.session().exclusions(), exclusionsOf({{"Bob", "Cid"}}, {{"Ann", "Dee"}}));
    VERIFY_SCRIPT_DONE(desktop);
}

void TestExclusions::dialogFiles()
{
    QTemporaryDir folder;
    const QString results = folder.filePath("last year.txt");
    {
        QFile file(results);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Tinselpick Results\r\n================\r\nGiver > Recipient\r\n================\r\n\r\n"
                   "Ann > Bob\r\nOld Friend > Ann\r\n");
    }
    ScriptedDesktop desktop;
    Form2 window;
    window.Form_Load();
    window.session().enterNames({"Ann", "Bob", "Cid"});
    window.Settings.SaveSetting("Options", "Last Used Folder", folder.path());
    const QStringList filters = nameFilters("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    const QString saved = folder.filePath("exclusions.txt");
    desktop.expectOpenFile({"Select results file...", filters, folder.path()}, results);
    desktop.expectSaveFile({"Select file name...", filters, folder.path()}, saved);
    desktop.expectOpenFile({"Select file to load...", filters, folder.path()}, saved);
    desktop.expectOpenFile({"Select results file...", filters, folder.path()}, saved);
    desktop.expect({"Alert", "No pairs were added from " + saved + ". It is not a results file written by Tinselpick.",
                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    whenModal<FrmExcl>([](FrmExcl* dialog) {
        auto* list = dialog->findChild<QListWidget*>("List1");
        dialog->Command4_Click();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QString("Old Friend > Ann"));
        dialog->Command5_Click();
        list->setCurrentRow(0);
        dialog->findChild<QPushButton*>("Command3")->click();
        dialog->Command6_Click();
        QCOMPARE(list->count(), 2);
        dialog->Command4_Click();
        QCOMPARE(list->count(), 2);
        dialog->accept();
    });
    trigger(&window, "mnueditexcl");
    QCOMPARE(window.session().exclusions(), exclusionsOf({{"Ann", "Bob"}, {"Old Friend", "Ann"}}));
    QCOMPARE(window.Settings.GetSetting("Options", "Last Used Folder", {}), saved);
    VERIFY_SCRIPT_DONE(desktop);
}

void TestExclusions::pickWarnsBeforeBreakingTheDraw_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("cancel") << int(Desktop::Answer::Cancel);
    QTest::newRow("go on") << int(Desktop::Answer::Ok);
}

void TestExclusions::pickWarnsBeforeBreakingTheDraw()
{
    QFETCH(int, answer);
    // Neither Cid nor Dee may draw Ann, so Bob must; a complete draw exists (Ann > Cid > Dee > Bob > Ann).
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    window.session().setExclusions(exclusionsOf({{"Dee", "Ann"}, {"Cid", "Ann"}}));
    // Ann drawing Bob leaves Bob the only one who may draw Ann, yet Bob may not draw Ann back.
    window.session().selectGiver(0);
    desktop.queueRandom({0.0});
    desktop.expect(PickWarning, Desktop::Answer(answer));
    const bool drawn = window.pick();
    QCOMPARE(drawn, answer == int(Desktop::Answer::Ok));
    QCOMPARE(window.pickDeclined(), !drawn);
    QCOMPARE(window.session().results().size(), drawn ? 1 : 0);
    QCOMPARE(window.picked, drawn ? QString("Bob") : QString());

    // Through the pick dialog: declining closes it quietly, going on plays the draw.
    if (!drawn) {
        desktop.queueRandom({0.0});
        desktop.expect(PickWarning, Desktop::Answer::Cancel);
        bool closed = false;
        whenModal<Form1>([&closed](Form1* dialog) {
            dialog->findChild<QPushButton*>("Command2")->click();
            closed = !dialog->isVisible();
        });
        trigger(&window, "mnufilepick");
        QVERIFY(closed);
        QVERIFY(window.session().results().isEmpty());
    }
    VERIFY_SCRIPT_DONE(desktop);
}

QTEST_MAIN(TestExclusions)
#include "tst_exclusions.moc"
