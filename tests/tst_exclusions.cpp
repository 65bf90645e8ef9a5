// Exclusions: the extended draw rule, households, the exact complete draw and its explanations, "Giver > Recipient"
// files, and the dialog and warnings of the main window.

#include "HardExchanges.h"
#include "ReferenceDraw.h"
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "draw/CompleteDraw.h"
#include "files/Module2.h"
#include "files/PairFile.h"
#include "files/ResultsFormat.h"
#include "files/TextEncoding.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/FrmExcl.h"
#include "forms/LongTask.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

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
    void crowdedExchangesSettleQuickly();
    void bothWaysMessageIsTheSameOnEveryMachine();
    void cancelledSearchChangesNothing();
    void longTaskShowsProgressAndCancels();

    void resultsFileRoundTrip();
    void exclusionFilesRoundTrip_data();
    void exclusionFilesRoundTrip();
    void exclusionFilesLoad_data();
    void exclusionFilesLoad();
    void pairFilesAreUntrustedText_data();
    void pairFilesAreUntrustedText();

    void menuAndDialog();
    void dialogFiles();
    void loadAsksBeforeReplacing_data();
    void loadAsksBeforeReplacing();
    void dialogEditsAndOutlook();
    void householdsNeverHideInsideOthers();
    void exitAsksAboutUnsavedExclusions_data();
    void exitAsksAboutUnsavedExclusions();
    void pickSaysWhatLeavesNobody_data();
    void pickSaysWhatLeavesNobody();
    void pickWarnsBeforeBreakingTheDraw_data();
    void pickWarnsBeforeBreakingTheDraw();
    void cancelledPickCheckLetsTheOrganiserChoose();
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
    // A large household whose pairs also stand as single pairs and in a second household: each counted once.
    QStringList names;
    for (int i = 0; i < 90; ++i)
        names.append(QStringLiteral("P%1").arg(i));
    Exclusions overlapping;
    overlapping.addHousehold(names.mid(0, 40));
    overlapping.addHousehold(names.mid(30, 20));
    overlapping.addPair("P1", "P2");
    overlapping.addPair("P2", "P60");
    QTest::newRow("overlapping households") << names << names << overlapping;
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
    // The forced draw the argument uses is stated: without it Cid could draw Ann.
    QTest::newRow("a forced draw")
        << QStringList{"Ann", "Bob", "Cid", "Dee"} << QStringList{"Ann", "Bob", "Cid", "Dee"} << QList<ResultPair>{}
        << exclusionsOf({{"Ann", "Bob"}, {"Bob", "Ann"}}, {{"Ann", "Dee"}, {"Bob", "Cid"}})
        << "Bob and Cid can only draw Dee. (Ann must draw Cid, who may then not draw Ann back.)";
    // After Eve drew Bob, every way to serve the rest has two people drawing each other, and nobody can be left
    // out of the argument.
    QTest::newRow("only both ways")
        << QStringList{"Ann", "Bob", "Cid", "Dee"} << QStringList{"Ann", "Cid", "Dee", "Eve"}
        << QList<ResultPair>{{"Eve", "Bob"}}
        << exclusionsOf({{"Eve", "Ann"}, {"Bob", "Cid"}, {"Ann", "Dee"}}, {{"Ann", "Cid"}})
        << "Ann, Bob, Cid and Dee can only all draw if two of them draw each other, and two people may not draw each "
           "other.";
    QTest::newRow("repeated names, only both ways")
        << QStringList{"A", "B", "B"} << QStringList{"B", "B", "A", "A", "A"} << QList<ResultPair>{} << Exclusions{}
        << "A and B (2 times) can only all draw if two of them draw each other, and two people may not draw each "
           "other.";
    // Dropping names one at a time from everybody ends at A, B, C and D, from whom nobody can be taken; yet A and E
    // alone cannot all draw either (A may not draw E, or E is left only C), and fewer names is what "these people"
    // must mean.
    QTest::newRow("the smallest group, not just one nobody can be taken from")
        << QStringList{"A", "E", "A", "B", "A", "E", "C", "D"} << QStringList{"A", "A", "E", "A", "B", "A", "E", "C"}
        << QList<ResultPair>{{"C", "B"}, {"E", "C"}, {"A", "D"}, {"B", "E"}} << exclusionsOf({{"B", "F"}})
        << "A (3 times) and E (2 times) can only all draw if two of them draw each other, and two people may not draw "
           "each other.";
    QTest::newRow("copies on both sides")
        << QStringList{"Bob", "Bob", "Bob", "Bob", "Ann"} << QStringList{"Dee", "Dee", "Bob", "Ann", "Ann"}
        << QList<ResultPair>{} << exclusionsOf({{"Bob", "Ann"}}) << "Bob (4 times) can only draw Dee (2 in the hat).";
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
    // Names in the hat more than once say how many there are, so that the statement can be checked.
    obstacle.allowedCopies.insert("Out", 2);
    QCOMPARE(describeObstacle(obstacle), QString("M0 (16,383 times), M1, M2, M3, M4, M5, M6, M7 and 22 others can "
                                                 "only draw Out (2 in the hat) and <b>In</b>."));
    // The whole argument goes to the message's details: every name, and every forced draw on a line of its own.
    QVERIFY(describeObstacleInFull(obstacle).startsWith("M0 (16,383 times), M1, M2, M3, M4, M5, M6, M7, M8, M9, "));
    QVERIFY(describeObstacleInFull(obstacle).endsWith("M28 and M29 can only draw Out (2 in the hat) and <b>In</b>."));
    for (int i = 0; i < 23; ++i)
        obstacle.forced.append({QStringLiteral("F%1").arg(i), {"Out"}});
    QVERIFY(describeObstacle(obstacle).endsWith("F19 must draw Out, who may then not draw F19 back. And 3 more draws "
                                                "are forced the same way.)"));
    QVERIFY(describeObstacleInFull(obstacle).endsWith("\nF21 must draw Out, who may then not draw F21 back.\nF22 must "
                                                      "draw Out, who may then not draw F22 back."));
    // A short argument has nothing more to show.
    DrawObstacle few;
    few.givers = {"Ann", "Bob"};
    few.allowed = {"Cid"};
    QCOMPARE(describeObstacleInFull(few), QString());
    // A both-ways group not shown to be the smallest is only "a group".
    few.onlyBothWays = true;
    few.smallest = false;
    QCOMPARE(describeObstacle(few),
             QString("a group of givers, Ann and Bob, can only all draw if two of them draw each "
                     "other, and two people may not draw each other."));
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

    // A list cut short says how many more there are, and the message offers every name under Show Details.
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many.append(QStringLiteral("N%1").arg(i));
    window.session().emptyPools();
    window.session().enterNames(many);
    window.session().setExclusions(exclusionsOf({}, {many.mid(0, 20)}));
    desktop.expect(AutoPickQuestion, Desktop::Answer::Ok);
    desktop.expect({"Alert",
                    "No recipient could be found for every giver: N0, N1, N2, N3, N4, N5, N6, N7 and 3 others can only "
                    "draw N20, N21, N22, N23, N24, N25, N26, N27 and 2 others. Nothing has been picked. Return some "
                    "results to the pools or remove some exclusions, then try again.",
                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok,
                    "N0, N1, N2, N3, N4, N5, N6, N7, N8, N9 and N10 can only draw N20, N21, N22, N23, N24, N25, N26, "
                    "N27, N28 and N29."},
                   Desktop::Answer::Ok);
    trigger(&window, "mnufileauto");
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

// Checks an explanation as the organiser would, from the rules alone: every forced draw it states really is forced
// (given the ones before it), and the group named then really has fewer names to draw than members - or, for a
// "both ways" explanation, the group really cannot all draw even on its own.
void verifyProof(const DrawObstacle& obstacle, const QStringList& givers, const QStringList& pool,
                 const QList<ResultPair>& results, const Exclusions& exclusions)
{
    QVERIFY(!obstacle.givers.isEmpty());
    for (const QString& giver : obstacle.givers)
        QCOMPARE(obstacle.copies.value(giver, 1), int(givers.count(giver)));
    if (obstacle.onlyBothWays) {
        QStringList group;
        for (const QString& giver : givers) {
            if (obstacle.givers.contains(giver))
                group.append(giver);
        }
        QVERIFY(!someDrawExists(group, pool, results, exclusions));
        return;
    }
    QSet<QPair<QString, QString>> stated; // (a, b): a may not draw b, by a stated forced draw
    const auto mayDraw = [&](const QString& giver, const QString& recipient) {
        bool drewGiver = false;
        for (const ResultPair& pair : results)
            drewGiver = drewGiver || (pair.giver == recipient && pair.recipient == giver);
        return giver != recipient && !drewGiver && !exclusions.excludes(giver, recipient) &&
               !stated.contains({giver, recipient});
    };
    for (const ForcedDraw& forced : obstacle.forced) {
        QStringList names;
        int positions = 0;
        for (const QString& name : pool) {
            if (mayDraw(forced.giver, name)) {
                ++positions;
                if (!names.contains(name))
                    names.append(name);
            }
        }
        QCOMPARE(names, forced.recipients);
        QCOMPARE(positions, int(givers.count(forced.giver)));
        for (const QString& name : forced.recipients)
            stated.insert({name, forced.giver});
    }
    int members = 0;
    for (const QString& giver : obstacle.givers) {
        members += int(givers.count(giver));
        for (const QString& name : pool)
            QVERIFY2(!mayDraw(giver, name) || obstacle.allowed.contains(name), qPrintable(giver + " > " + name));
    }
    int positions = 0;
    for (const QString& name : pool)
        positions += obstacle.allowed.contains(name) ? 1 : 0;
    QVERIFY2(positions < members, qPrintable(describeObstacle(obstacle)));
}

// A draw the search made keeps every rule and serves exactly the givers from the pool.
void verifyFoundDraw(const CompleteDraw& search, const QStringList& givers, const QStringList& pool,
                     const QList<ResultPair>& results, const Exclusions& exclusions)
{
    QSet<QPair<QString, QString>> all;
    for (const ResultPair& pair : results + search.newPairs())
        all.insert({pair.giver, pair.recipient});
    QStringList drewFor;
    QStringList left = pool;
    for (const ResultPair& pair : search.newPairs()) {
        QVERIFY(pair.giver != pair.recipient);
        QVERIFY(!exclusions.excludes(pair.giver, pair.recipient));
        QVERIFY(!all.contains({pair.recipient, pair.giver}));
        QVERIFY(left.removeOne(pair.recipient));
        drewFor.append(pair.giver);
    }
    QCOMPARE(drewFor, givers);
    QStringList remaining = search.remainingPool();
    std::sort(left.begin(), left.end());
    std::sort(remaining.begin(), remaining.end());
    QCOMPARE(remaining, left);
}

void TestExclusions::exactAgainstEveryDraw()
{
    // Small exchanges with names repeated, results carried in, random pairs and households, and now and then more
    // names in the hat than givers: every answer must agree with trying every draw - the search's decision and its
    // draw, the warning before each allowed pick, and every explanation must be a true proof.
    std::mt19937 generator(13);
    int possible = 0;
    int impossible = 0;
    int bothWays = 0;
    int forcedProofs = 0;
    int warnings = 0;
    const auto below = [&generator](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(generator); };
    for (int round = 0; round < 600; ++round) {
        const QStringList names = randomNames(generator, 3 + below(4), 5);
        Exclusions exclusions;
        for (int i = below(5); i > 0; --i) {
            const QStringList pair = randomNames(generator, 2, 5);
            exclusions.addPair(pair.at(0), pair.at(1));
        }
        if (below(3) == 0)
            exclusions.addHousehold(randomNames(generator, 2 + below(2), 5));

        // Results carried in: a few picks made the way a giver would, with no eye on the others.
        Session session;
        session.enterNames(names);
        session.setExclusions(exclusions);
        for (int picks = below(3); picks > 0 && !session.givers().isEmpty(); --picks) {
            const int giver = below(int(session.givers().size()));
            const QStringList candidates =
                candidatesFor(session.givers().at(giver), session.recipients(), session.results(), &exclusions);
            if (candidates.isEmpty())
                break;
            session.selectGiver(giver);
            session.commitDraw(candidates.at(below(int(candidates.size()))));
        }
        const QStringList givers = session.givers();
        QStringList pool = session.recipients();
        const QList<ResultPair> results = session.results();
        const bool extraNames = below(4) == 0;
        if (extraNames)
            pool += randomNames(generator, 1 + below(2), 5);

        const bool exists = someDrawExists(givers, pool, results, exclusions);
        CompleteDraw decision(givers, pool, results, exclusions);
        QCOMPARE(decision.decide() == CompleteDraw::Status::Found, exists);
        if (!exists) {
            verifyProof(decision.obstacle(), givers, pool, results, exclusions);
            bothWays += decision.obstacle().onlyBothWays ? 1 : 0;
            forcedProofs += decision.obstacle().forced.isEmpty() ? 0 : 1;
        }
        CompleteDraw search(givers, pool, results, exclusions);
        std::mt19937 draws(round);
        QCOMPARE(search.solve([&draws] { return std::uint32_t(draws()); }) == CompleteDraw::Status::Found, exists);
        if (exists) {
            ++possible;
            verifyFoundDraw(search, givers, pool, results, exclusions);
        } else {
            ++impossible;
            verifyProof(search.obstacle(), givers, pool, results, exclusions);
        }
        if (extraNames)
            continue;

        // The Pick warning: after each pick the giver may make, a complete draw is left exactly when one exists.
        QCOMPARE(session.completeDrawExists(), exists);
        for (int giver = 0; giver < givers.size(); ++giver) {
            QSet<QString> tried;
            for (const QString& recipient : candidatesFor(givers.at(giver), pool, results, &exclusions)) {
                if (tried.contains(recipient))
                    continue;
                tried.insert(recipient);
                QStringList giversAfter = givers;
                giversAfter.removeAt(giver);
                QStringList poolAfter = pool;
                poolAfter.removeOne(recipient);
                const bool left = someDrawExists(
                    giversAfter, poolAfter, results + QList<ResultPair>{{givers.at(giver), recipient}}, exclusions);
                QCOMPARE(session.completeDrawExists(giver, recipient), left);
                warnings += exists && !left ? 1 : 0;
            }
        }
    }
    // The loop must have met every kind of answer, or it proves less than it seems to.
    QVERIFY2(possible > 100 && impossible > 100 && bothWays > 0 && forcedProofs > 0 && warnings > 20,
             qPrintable(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(possible)
                            .arg(impossible)
                            .arg(bothWays)
                            .arg(forcedProofs)
                            .arg(warnings)));
}

// Ten people anybody may draw, then a crowd of `crowd` who may draw only among themselves, each pair of them
// excluded with a chance of `density` in a hundred, and a few households among them; `names` gets everyone.
static Exclusions crowdedExchange(std::mt19937& generator, int crowd, int density, QStringList* names)
{
    for (int i = 0; i < 10; ++i)
        names->append(QStringLiteral("Free %1").arg(i));
    QStringList tight;
    for (int i = 0; i < crowd; ++i)
        tight.append(QStringLiteral("Tight %1").arg(i));
    Exclusions exclusions;
    for (const QString& giver : tight) {
        for (const QString& other : *names)
            exclusions.addPair(giver, other);
        for (const QString& other : tight) {
            if (std::uniform_int_distribution<int>(0, 99)(generator) < density)
                exclusions.addPair(giver, other);
        }
    }
    for (int i = 0; i < crowd / 4; ++i)
        exclusions.addHousehold(randomNames(generator, 2, crowd).replaceInStrings("n", "Tight "));
    *names += tight;
    return exclusions;
}

void TestExclusions::crowdedExchangesSettleQuickly()
{
    // Ten people anybody may draw come first, then a crowd who may only draw among themselves, with crossing pairs
    // and households. A search that tries giver after giver drowns in the ten; this one must settle every exchange
    // within a bounded amount of work (counted in its progress polls, each a few thousand steps).
    std::mt19937 generator(7);
    int bothWays = 0;
    for (int crowd : {6, 20, 40}) {
        for (int density : {30, 60, 90}) {
            // Small crowds are cheap, and only now and then need the search over both-ways pairs: try more of them.
            for (int round = 0; round < (crowd == 6 ? 100 : 12); ++round) {
                QStringList names;
                const Exclusions exclusions = crowdedExchange(generator, crowd, density, &names);

                int polls = 0;
                CompleteDraw search(names, names, {}, exclusions);
                const CompleteDraw::Status status = search.decide([&polls] { return ++polls < 100; });
                QVERIFY2(status != CompleteDraw::Status::Cancelled, qPrintable(QString::number(polls)));
                if (status == CompleteDraw::Status::Impossible && !search.obstacle().onlyBothWays)
                    verifyProof(search.obstacle(), names, names, {}, exclusions);
                bothWays += status == CompleteDraw::Status::Impossible && search.obstacle().onlyBothWays ? 1 : 0;
            }
        }
    }
    QVERIFY(bothWays > 0);
}

// Who a both-ways message names must not depend on how fast the machine is. A search that is asked now and then
// whether to go on, and takes its time answering, stands in for a slow machine: every exchange of a crowd that is
// impossible only through the both-ways rule gets the same message either way.
void TestExclusions::bothWaysMessageIsTheSameOnEveryMachine()
{
    // Crowds as in crowdedExchangesSettleQuickly; taken are those impossible only through the both-ways rule whose
    // message names fewer people than there are givers, so that narrowing the group down had work to do.
    std::mt19937 generator(7);
    int compared = 0;
    for (int round = 0; round < 300 && compared < 1; ++round) {
        const int crowd = round % 2 == 0 ? 6 : 20;
        QStringList names;
        const Exclusions exclusions = crowdedExchange(generator, crowd, 60, &names);

        int asked = 0;
        CompleteDraw fast(names, names, {}, exclusions);
        if (fast.decide([&asked] { return ++asked > 0; }) != CompleteDraw::Status::Impossible ||
            !fast.obstacle().onlyBothWays || fast.obstacle().givers.size() >= names.size() - 10 || asked > 40)
            continue;
        // Each question takes 0.15 s: a time budget of any sensible size runs out before the narrowing ends.
        CompleteDraw slow(names, names, {}, exclusions);
        QCOMPARE(slow.decide([] {
            QThread::msleep(150);
            return true;
        }),
                 CompleteDraw::Status::Impossible);
        QCOMPARE(describeObstacle(slow.obstacle()), describeObstacle(fast.obstacle()));
        ++compared;
    }
    QVERIFY(compared > 0);
}

void TestExclusions::cancelledSearchChangesNothing()
{
    // The Pick warning's check can be cancelled too, and then says so rather than answer.
    Session crowd;
    crowd.enterNames(threeNames(32767));
    QCOMPARE(crowd.checkCompleteDraw(-1, {}, [] { return false; }), CompleteDraw::Status::Cancelled);
    QCOMPARE(crowd.checkCompleteDraw(-1, {}, {}), CompleteDraw::Status::Impossible);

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

    // A results file loads as an exclusion list too, split the same way.
    QStringList loaded;
    const Exclusions list = exclusionsFromListText(file);
    for (const Exclusions::Entry& entry : list.entries())
        loaded.append(entry.names.join(" | "));
    QCOMPARE(loaded, QStringList({"Ann | Bob", "Bob | Jr > Cid", "Cid |  Zoë ", "李 | <b>&amp;</b>"}));
}

// An exclusion list saved and loaded again is the same list, whatever the names hold; lines stay plain where plain
// text reads back the same.
void TestExclusions::exclusionFilesRoundTrip_data()
{
    QTest::addColumn<Exclusions>("exclusions");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain pairs and a household")
        << exclusionsOf({{"Ann", "Bob"}, {"Zoë", " Cid "}}, {{"Ann", "Bob", "Cid"}})
        << "Ann > Bob\r\nZoë >  Cid \r\nAnn + Bob + Cid\r\n";
    QTest::newRow("a separator of the other kind stays plain")
        << exclusionsOf({{"Tom + Jerry", "Ann"}}, {{"Ann", "Say \"hi\""}})
        << "Tom + Jerry > Ann\r\nAnn + Say \"hi\"\r\n";
    QTest::newRow("a name holding \" > \"")
        << exclusionsOf({{"a > b", "c"}, {"c", "d > e"}}) << "\"a > b\" > \"c\"\r\nc > d > e\r\n";
    QTest::newRow("a name holding \" + \"") << exclusionsOf({}, {{"x + y", "z"}}) << "\"x + y\" + \"z\"\r\n";
    QTest::newRow("a household name holding \" > \"") << exclusionsOf({}, {{"q > r", "s"}}) << "\"q > r\" + \"s\"\r\n";
    QTest::newRow("a separator split across names")
        << exclusionsOf({{"a >", "b"}, {"c", "> d"}}) << "\"a >\" > \"b\"\r\nc > > d\r\n";
    QTest::newRow("names opening with quotes") << exclusionsOf({{"\"Bob\"", "Ann"}}, {{"\"", "\"\""}})
                                               << "\"\"\"Bob\"\"\" > \"Ann\"\r\n\"\"\"\" + \"\"\"\"\"\"\r\n";
    // The file's own byte-order mark goes with the decoding; one that opens a name is part of the name.
    const QString bom(QChar(0xfeff));
    Exclusions first;
    first.addPair(bom + "Ann", "Bob");
    QTest::newRow("a name opening with U+FEFF, first in the file") << first << bom + "Ann > Bob\r\n";
    Exclusions household;
    household.addPair("Cid", "Dee");
    household.addHousehold({bom + "Eve", "Fay"});
    QTest::newRow("a household opening with U+FEFF") << household << "Cid > Dee\r\n" + bom + "Eve + Fay\r\n";
}

void TestExclusions::exclusionFilesRoundTrip()
{
    QFETCH(Exclusions, exclusions);
    QFETCH(QString, text);
    const QByteArray bytes = exclusionListText(exclusions);
    QCOMPARE(decodeFileText(bytes), text);
    QCOMPARE(exclusionsFromListText(bytes), exclusions);
}

// What Load makes of a file: older lists and results files still load; a file with nothing to exclude gives nothing.
void TestExclusions::exclusionFilesLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("pairs and households") << QByteArray("Ann > Bob\r\nCid + Dee + Eve\r\nEve + Cid\r\n")
                                          << QStringList{"Ann > Bob", "Cid, Dee and Eve (household)"};
    QTest::newRow("an older list, a household spelt out")
        << QByteArray("Ann > Bob\nBob > Ann\nAnn > Bob\n") << QStringList{"Ann > Bob", "Bob > Ann"};
    QTest::newRow("an older list with \" > \" in a name")
        << QByteArray("a > b > c\n\"Bob\" Jr > Ann\n") << QStringList{"a > b > c", "\"Bob\" Jr > Ann"};
    QTest::newRow("a results file")
        << QByteArray("Tinselpick Results\r\n================\r\nGiver > Recipient\r\n================\r\n\r\n"
                      "Ann > Bob\r\n")
        << QStringList{"Ann > Bob"};
    QTest::newRow("a name list") << QByteArray("Ann\nBob\nCid\n") << QStringList{};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("a household of one") << QByteArray("Ann + Ann\n") << QStringList{};
}

void TestExclusions::exclusionFilesLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QStringList described;
    const Exclusions list = exclusionsFromListText(bytes);
    for (const Exclusions::Entry& entry : list.entries())
        described.append(Exclusions::describe(entry));
    QCOMPARE(described, entries);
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
    desktop.expect({"File Saved",
                    "Exclusions were successfully saved to\r\n\r\n\"" + QDir::toNativeSeparators(saved) + "\"",
                    Desktop::Icon::Information, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    desktop.expectOpenFile({"Select file to load...", filters, folder.path()}, saved);
    desktop.expect(
        {"Please Confirm",
         "Replace the exclusions in the list with those in " + saved + "? Choose No to add them to the list instead.",
         Desktop::Icon::Question, Desktop::Buttons::YesNoCancel},
        Desktop::Answer::Yes);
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

// Load replaces a list only when asked, can add to it instead, and leaves it alone for a file with nothing in it.
void TestExclusions::loadAsksBeforeReplacing_data()
{
    QTest::addColumn<Exclusions>("before");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<bool>("nothingFound");
    QTest::addColumn<Exclusions>("after");

    const QByteArray file("Ann > Bob\r\nCid + Dee\r\n");
    const Exclusions loaded = exclusionsOf({{"Ann", "Bob"}}, {{"Cid", "Dee"}});
    const Exclusions before = exclusionsOf({{"Bob", "Ann"}, {"Ann", "Bob"}});
    QTest::newRow("into an empty list") << Exclusions{} << file << -1 << false << loaded;
    QTest::newRow("replace") << before << file << int(Desktop::Answer::Yes) << false << loaded;
    QTest::newRow("add, the repeat once") << before << file << int(Desktop::Answer::No) << false
                                          << exclusionsOf({{"Bob", "Ann"}, {"Ann", "Bob"}}, {{"Cid", "Dee"}});
    QTest::newRow("cancel") << before << file << int(Desktop::Answer::Cancel) << false << before;
    QTest::newRow("a name list") << before << QByteArray("Ann\r\nBob\r\n") << -1 << true << before;
    QTest::newRow("an empty file") << Exclusions{} << QByteArray() << -1 << true << Exclusions{};
}

void TestExclusions::loadAsksBeforeReplacing()
{
    QFETCH(Exclusions, before);
    QFETCH(QByteArray, file);
    QFETCH(int, answer);
    QFETCH(bool, nothingFound);
    QFETCH(Exclusions, after);

    QTemporaryDir folder;
    const QString path = folder.filePath("list.txt");
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    window.session().setExclusions(before);
    window.Settings.SaveSetting("Options", "Last Used Folder", folder.path());
    desktop.expectOpenFile(
        {"Select file to load...", nameFilters("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"), folder.path()}, path);
    if (answer >= 0) {
        desktop.expect({"Please Confirm",
                        "Replace the exclusions in the list with those in " + path +
                            "? Choose No to add them to the list instead.",
                        Desktop::Icon::Question, Desktop::Buttons::YesNoCancel},
                       Desktop::Answer(answer));
    }
    if (nothingFound) {
        desktop.expect({"Alert", "No exclusions were found in " + path + ". The list is left as it was.",
                        Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                       Desktop::Answer::Ok);
    }
    whenModal<FrmExcl>([](FrmExcl* dialog) {
        dialog->Command6_Click();
        dialog->accept();
    });
    trigger(&window, "mnueditexcl");
    QCOMPARE(window.session().exclusions(), after);
    VERIFY_SCRIPT_DONE(desktop);
}

void TestExclusions::dialogEditsAndOutlook()
{
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    window.session().setExclusions(exclusionsOf({{"Ann", "Bob"}}, {{"Cid", "Dee", "Zed"}}));
    desktop.expect({"Alert", "Ann > Bob is already in the list.", Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    desktop.expect(
        {"Alert", "Cid and Dee are already in one household.", Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
        Desktop::Answer::Ok);
    whenModal<FrmExcl>([](FrmExcl* dialog) {
        auto* list = dialog->findChild<QListWidget*>("List1");
        auto* names = dialog->findChild<QListWidget*>("List2");
        auto* outlook = dialog->findChild<QLabel*>("Label3");
        auto* giver = dialog->findChild<QComboBox*>("Combo1");
        auto* recipient = dialog->findChild<QComboBox*>("Combo2");
        QTRY_COMPARE(outlook->text(), QString("A complete draw is possible."));

        // A pair already there says so and adds nothing.
        giver->setCurrentText("Ann");
        recipient->setCurrentText("Bob");
        dialog->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(list->count(), 2);

        // Both ways in one step.
        giver->setCurrentText("Bob");
        recipient->setCurrentText("Cid");
        dialog->findChild<QCheckBox*>("Check1")->setChecked(true);
        dialog->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(2)->text(), QString("Bob > Cid"));
        QCOMPARE(list->item(3)->text(), QString("Cid > Bob"));

        // Choosing the household shows its members chosen; a household inside it is not added again.
        list->clearSelection();
        list->item(1)->setSelected(true);
        QStringList chosen;
        for (QListWidgetItem* item : names->selectedItems())
            chosen.append(item->text());
        QCOMPARE(chosen, QStringList({"Cid", "Dee"}));
        dialog->findChild<QPushButton*>("Command2")->click();
        QCOMPARE(list->count(), 4);

        // Changing it keeps the member who is not in this exchange. Now Ann and Cid may both only draw Dee: the
        // line says why no complete draw is left.
        names->item(3)->setSelected(false);
        names->item(0)->setSelected(true);
        dialog->findChild<QPushButton*>("Command9")->click();
        QCOMPARE(list->item(1)->text(), QString("Cid, Zed and Ann (household)"));
        QTRY_COMPARE(outlook->text(), QString("No complete draw is possible: Ann and Cid can only draw Dee."));
        dialog->accept();
    });
    trigger(&window, "mnueditexcl");
    QList<Exclusions::Entry> entries{
        {{"Ann", "Bob"}, false}, {{"Cid", "Zed", "Ann"}, true}, {{"Bob", "Cid"}, false}, {{"Cid", "Bob"}, false}};
    QCOMPARE(window.session().exclusions().entries(), entries);
    VERIFY_SCRIPT_DONE(desktop);
}

// A household changed into a part or a copy of another would be lost the next time the list is saved and loaded:
// the dialog refuses that change, and says so where the change takes in other households whole.
void TestExclusions::householdsNeverHideInsideOthers()
{
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid", "Dee", "Cid > Jr"});
    window.session().setExclusions(
        exclusionsOf({{"Cid > Jr", "Ann"}}, {{"Ann", "Bob", "Cid"}, {"Dee", "Cid"}, {"Ann", "Dee"}}));
    desktop.expect({"Alert",
                    "Ann and Bob are already in one household: Ann + Bob + Cid. The household is left as it was.",
                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    desktop.expect({"Alert",
                    "The changed household holds all of Ann + Bob + Cid and Dee + Cid, so those households have been "
                    "taken out of the list.",
                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    whenModal<FrmExcl>([](FrmExcl* dialog) {
        auto* list = dialog->findChild<QListWidget*>("List1");
        auto* names = dialog->findChild<QListWidget*>("List2");
        // A name holding " > " is quoted, as the file writes it.
        QCOMPARE(list->item(0)->text(), QString("\"Cid > Jr\" > \"Ann\""));
        const auto choose = [names](const QStringList& members) {
            for (int row = 0; row < names->count(); ++row)
                names->item(row)->setSelected(members.contains(names->item(row)->text()));
        };
        list->setCurrentRow(3);
        choose({"Ann", "Bob"});
        dialog->findChild<QPushButton*>("Command9")->click();
        QCOMPARE(list->count(), 4);
        list->setCurrentRow(3);
        choose({"Ann", "Bob", "Cid", "Dee"});
        dialog->findChild<QPushButton*>("Command9")->click();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentRow(), 1);
        dialog->accept();
    });
    trigger(&window, "mnueditexcl");
    const Exclusions& kept = window.session().exclusions();
    QCOMPARE(kept.entries().size(), 2);
    QCOMPARE(exclusionsFromListText(exclusionListText(kept)), kept);
    VERIFY_SCRIPT_DONE(desktop);
}

// Exit asks about exclusions that would be lost: changed since they were last saved or loaded.
void TestExclusions::exitAsksAboutUnsavedExclusions_data()
{
    QTest::addColumn<Exclusions>("exclusions");
    QTest::addColumn<Exclusions>("inFile");
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<bool>("staysOpen");

    const Exclusions list = exclusionsOf({{"Ann", "Bob"}}, {{"Bob", "Cid"}});
    QTest::newRow("none") << Exclusions{} << Exclusions{} << -1 << false;
    QTest::newRow("never saved, No") << list << Exclusions{} << int(Desktop::Answer::No) << true;
    QTest::newRow("never saved, Yes") << list << Exclusions{} << int(Desktop::Answer::Yes) << false;
    QTest::newRow("saved as they are") << list << list << -1 << false;
    QTest::newRow("changed after saving") << list << exclusionsOf({{"Ann", "Bob"}}) << int(Desktop::Answer::No) << true;
    QTest::newRow("all removed after saving") << Exclusions{} << list << -1 << false;
}

void TestExclusions::exitAsksAboutUnsavedExclusions()
{
    QFETCH(Exclusions, exclusions);
    QFETCH(Exclusions, inFile);
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);

    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    window.session().enterNames({"Ann", "Bob", "Cid"});
    window.exclusionsKeptInFile(inFile);
    window.session().setExclusions(exclusions);
    if (answer >= 0) {
        desktop.expect({"Please Confirm", "You have exclusions which have not been saved. Exit anyway?",
                        Desktop::Icon::Exclamation, Desktop::Buttons::YesNo},
                       Desktop::Answer(answer));
    }
    trigger(&window, "mnufileexit");
    QCOMPARE(window.isVisible(), staysOpen);
    QCOMPARE(window.session().exclusions(), exclusions);
    VERIFY_SCRIPT_DONE(desktop);
}

// The pick dialog's notice for a giver with nobody to draw names what stands in the way.
void TestExclusions::pickSaysWhatLeavesNobody_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<ResultPair>>("drawn");
    QTest::addColumn<Exclusions>("exclusions");
    QTest::addColumn<QString>("notice");

    const QStringList four = {"Ann", "Bob", "Cid", "Dee"};
    QTest::newRow("exclusions alone") << four << QList<ResultPair>{}
                                      << exclusionsOf({{"Ann", "Bob"}, {"Ann", "Cid"}, {"Ann", "Dee"}})
                                      << "Nobody left in the hat can be drawn by Ann: Ann's exclusions leave nobody. "
                                         "Change them under Edit > Exclusions... to let Ann pick.";
    // Cid drew Ann, so Ann may not draw Cid; the exclusion rules out Dee.
    QTest::newRow("results and exclusions")
        << four << QList<ResultPair>{{"Cid", "Ann"}, {"Dee", "Bob"}} << exclusionsOf({{"Ann", "Dee"}})
        << "Nobody left in the hat can be drawn by Ann. Return some results to the pools, or change Ann's "
           "exclusions under Edit > Exclusions..., to let Ann pick.";
    // Only Cid is left in the hat, and Cid drew Ann: the results alone leave Ann nobody, and so does her exclusion.
    QTest::newRow("results and exclusions, each alone")
        << QStringList{"Ann", "Bob", "Cid", "Dee", "Eve"}
        << QList<ResultPair>{{"Cid", "Ann"}, {"Bob", "Dee"}, {"Dee", "Eve"}, {"Eve", "Bob"}}
        << exclusionsOf({{"Ann", "Cid"}})
        << "Nobody left in the hat can be drawn by Ann: the results alone leave nobody, and so do Ann's exclusions "
           "alone. Return some results to the pools and change Ann's exclusions under Edit > Exclusions... to let Ann "
           "pick.";
}

void TestExclusions::pickSaysWhatLeavesNobody()
{
    QFETCH(QStringList, names);
    QFETCH(QList<ResultPair>, drawn);
    QFETCH(Exclusions, exclusions);
    QFETCH(QString, notice);

    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames(names);
    for (const ResultPair& pair : drawn) {
        window.session().selectGiver(int(window.session().givers().indexOf(pair.giver)));
        window.session().commitDraw(pair.recipient);
    }
    window.session().setExclusions(exclusions);
    window.session().selectGiver(0);
    desktop.expect({"Alert", notice, Desktop::Icon::Exclamation, Desktop::Buttons::Ok}, Desktop::Answer::Ok);
    whenModal<Form1>([](Form1* dialog) { dialog->findChild<QPushButton*>("Command2")->click(); });
    trigger(&window, "mnufilepick");
    QCOMPARE(window.session().results().size(), drawn.size());
    VERIFY_SCRIPT_DONE(desktop);
}

void TestExclusions::cancelledPickCheckLetsTheOrganiserChoose()
{
    // A check cancelled from its progress box says that the pick was not checked, and the organiser chooses.
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames(threeNames(32767));
    window.session().setExclusions(exclusionsOf({{"Ann", "Zed"}}));
    window.session().selectGiver(0);
    const qint64 showAfter = LongTask::setShowAfter(0);
    bool cancelled = false;
    QTimer::singleShot(0, &window, [&window, &cancelled] {
        if (auto* progress = window.findChild<QProgressDialog*>("LongTaskProgress")) {
            QCOMPARE(progress->labelText(), QString("Checking the pick..."));
            progress->cancel();
            cancelled = true;
        }
    });
    desktop.queueRandom({0.0});
    desktop.expect({"Please Confirm",
                    "The pick was not checked, so it is not known whether it would leave the others without a "
                    "complete draw. Pick anyway?",
                    Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                   Desktop::Answer::Cancel);
    const bool drawn = window.pick();
    LongTask::setShowAfter(showAfter);
    QVERIFY(cancelled);
    QVERIFY(!drawn);
    QVERIFY(window.pickDeclined());
    QVERIFY(window.session().results().isEmpty());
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
