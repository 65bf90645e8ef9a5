// Changing an exchange under way: renaming and deleting names in the pools, returning pairs and clearing, first as
// rules on the session, then through every route of the main window.

#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form2.h"

#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

#include <functional>
#include <memory>

namespace
{

using Pool = Session::Pool;
using Pairs = QList<ResultPair>;

// Fills an empty session with any pools and results, through the operations the program itself uses.
void arrange(Session& session, const QStringList& givers, const QStringList& recipients, const Pairs& results)
{
    // Both pools receive givers + recipients; each then drops the other part.
    session.enterNames(givers + recipients);
    // Both pools now hold givers + recipients. Each pass selects whatever is currently last in the
    // giver pool and removes it, so recipients.size() passes strip the recipient part. Example:
    // givers {Ann, Cid, Eve} and recipients {Ann, Bob, Dee} give the giver pool Ann, Cid, Eve,
    // Ann, Bob, Dee; three passes leave Ann, Cid, Eve.
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        session.selectGiver(int(session.givers().size()) - 1);
        session.removeSelectedGiver();
    }
    // Takes one copy of each giver name out of the recipient pool, leaving only the recipient
    // part.
    for (const QString& giver : givers)
        session.removeDrawnRecipient(giver);
    // -1 leaves no giver selected, so tests start without the selection the removals may have
    // left.
    session.selectGiver(-1);
    // Pairs are recorded after the pools are built. The two comparisons that follow fail unless
    // recording leaves both pools exactly as requested.
    for (const ResultPair& pair : results)
        session.recordPair(pair.giver, pair.recipient);
    QCOMPARE(session.givers(), givers);
    QCOMPARE(session.recipients(), recipients);
}

// The exchange most cases start from: Bob drew Cid and Dee drew Eve.
const QStringList ExampleGivers = {"Ann", "Cid", "Eve"};
// The example has no overlap with its results: Bob and Dee have drawn, so they are not givers, and
// Cid and Eve have been drawn, so they are not recipients.
const QStringList ExampleRecipients = {"Ann", "Bob", "Dee"};
const Pairs ExampleResults = {{"Bob", "Cid"}, {"Dee", "Eve"}};

// The prompt that expectInput requires the Edit Name input box to show.
const QString EditPrompt = "Make changes to the name below. Name will be changed in both pools and results if found.";

// Every delete route must show this confirmation, with OK and Cancel, naming the selected entry in
// quotes.
Desktop::Message confirmDelete(const QString& name)
{
    return {"Confirm Delete",
            "Delete \"" + name + "\" from participant list? (Will also be deleted from results if found.)",
            Desktop::Icon::Question, Desktop::Buttons::OkCancel};
}

Desktop::Message question(const QString& text)
{
    return {"Please Confirm", text, Desktop::Icon::Question, Desktop::Buttons::OkCancel};
}

// Shared by the route table and the worked example, so both expect the same wording.
const Desktop::Message ReturnSelectedQuestion = question("Return selected names to the pools?");
const Desktop::Message ReturnAllQuestion = question("Return all names to the pools?");
const Desktop::Message ClearQuestion = question("Clear all results and names from the giver and recipient pools?");

} // namespace

// Qt Test runs init() and cleanup() around every test function, the session-only ones included.
// Those build their own Session and ignore the window that init() creates.
class TestEditing : public QObject
{
    Q_OBJECT
private slots:
    // Rules on the session.
    void rename_data();
    void rename();
    void deleteName_data();
    void deleteName();
    void returnAllKeepsResultsOrderAndTellsViewsOnce();

    // The main window.
    void init();
    void cleanup();
    void popupMenus_data();
    void popupMenus();
    void everyRouteAsksAndCancelChangesNothing_data();
    void everyRouteAsksAndCancelChangesNothing();
    void workedExampleThroughTheWindow();
    void rightPressElsewhereThenLeftClickOpensNothing();
    void returnAllAndClearAskEvenWithoutResults();

private:
    Form2* window() { return m_window.get(); }
    Session& session() { return m_window->session(); }
    // Views and menus are looked up by object name; the route strings and data rows use the same
    // names.
    QAbstractItemView* view(const QString& name) { return m_window->findChild<QAbstractItemView*>(name); }
    QMenu* menu(const char* name) { return m_window->findChild<QMenu*>(name); }
    // The single pop-up menu on screen, hidden again; nullptr when none opened.
    QMenu* takeOpenMenu();
    // Clicks `row` of a list, or its empty part below the entries when `row` is -1.
    void click(const QString& list, int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {});
    // Opens a list's context menu as the keyboard's menu key would, with the view focused.
    void contextMenuKey(const QString& list);
    // Runs one route to a command of the window, by its name in the route table.
    void runRoute(const QString& route);

    // Created before the window in init() and destroyed after it in cleanup().
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
};

// pool is stored as an int and turned back into Session::Pool in rename(). answer is what the
// input box returns, and the three After columns hold the expected state.
void TestEditing::rename_data()
{
    QTest::addColumn<int>("pool");
    QTest::addColumn<QStringList>("givers");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<Pairs>("results");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("giversAfter");
    QTest::addColumn<QStringList>("recipientsAfter");
    QTest::addColumn<Pairs>("resultsAfter");

    const int giver = int(Pool::Giver);
    const int recip = int(Pool::Recipient);
    const QStringList& g = ExampleGivers;
    const QStringList& r = ExampleRecipients;
    const Pairs& p = ExampleResults;
    // Ann at giver index 0 also stands in the recipient pool, so both pools change. Ann appears in
    // no pair, so the results stay as they are.
    QTest::newRow("giver also in the recipient pool")
        << giver << g << r << p << 0 << "Anne" << QStringList{"Anne", "Cid", "Eve"} << QStringList{"Anne", "Bob", "Dee"}
        << p;
    // Cid at giver index 1 is not in the recipient pool but was drawn by Bob, so the recipient
    // side of (Bob, Cid) becomes Sid.
    QTest::newRow("giver already drawn: its recipient entry follows")
        << giver << g << r << p << 1 << "Sid" << QStringList{"Ann", "Sid", "Eve"} << r
        << Pairs{{"Bob", "Sid"}, {"Dee", "Eve"}};
    // Dee at recipient index 2 is the giver in (Dee, Eve), so the giver side of that pair follows.
    QTest::newRow("recipient who already drew: its giver entry follows")
        << recip << g << r << p << 2 << "Di" << g << QStringList{"Ann", "Bob", "Di"}
        << Pairs{{"Bob", "Cid"}, {"Di", "Eve"}};
    // A name from the giver pool is matched only against the recipient column of the results, so
    // (Bob, Cid) keeps Bob. The next row is the mirror case.
    QTest::newRow("a giver's name in the giver column stays")
        << giver << QStringList{"Bob"} << QStringList{} << Pairs{{"Bob", "Cid"}} << 0 << "Rob" << QStringList{"Rob"}
        << QStringList{} << Pairs{{"Bob", "Cid"}};
    QTest::newRow("a recipient's name in the recipient column stays")
        << recip << QStringList{} << QStringList{"Cid"} << Pairs{{"Bob", "Cid"}} << 0 << "Sid" << QStringList{}
        << QStringList{"Sid"} << Pairs{{"Bob", "Cid"}};
    // Renaming the second giver Ann changes only the first Ann in the recipient pool (index 1) and
    // only Cy's pair. The other copies, and Dot's pair, keep Ann.
    QTest::newRow("only the first match elsewhere")
        << giver << QStringList{"Ann", "Ann"} << QStringList{"Bob", "Ann", "Ann"}
        << Pairs{{"Cy", "Ann"}, {"Dot", "Ann"}} << 1 << "Anna" << QStringList{"Ann", "Anna"}
        << QStringList{"Bob", "Anna", "Ann"} << Pairs{{"Cy", "Anna"}, {"Dot", "Ann"}};
    // Matching is exact. Recipient "ann" and (Bob, ann) are untouched, only "Ann" matches, and a
    // change of case alone counts as a rename.
    QTest::newRow("case-sensitive lookups, case-only rename")
        << giver << QStringList{"Ann"} << QStringList{"ann", "Ann"} << Pairs{{"Bob", "ann"}, {"Cid", "Ann"}} << 0
        << "ann" << QStringList{"ann"} << QStringList{"ann", "ann"} << Pairs{{"Bob", "ann"}, {"Cid", "ann"}};
    // Spaces and markup are kept. Renaming recipient Bob also renames the giver of (Bob, Cid).
    QTest::newRow("stored exactly as typed")
        << recip << g << r << p << 1 << " Bob  <b>" << g << QStringList{"Ann", " Bob  <b>", "Dee"}
        << Pairs{{" Bob  <b>", "Cid"}, {"Dee", "Eve"}};
    // Giving back the same name counts as stored, since rename() expects stored to be true for any
    // non-empty answer, yet nothing changes.
    QTest::newRow("the unchanged name") << giver << g << r << p << 1 << "Cid" << g << r << p;
    QTest::newRow("empty answer (Cancel or cleared field)") << giver << g << r << p << 1 << "" << g << r << p;
}

void TestEditing::rename()
{
    QFETCH(int, pool);
    QFETCH(QStringList, givers);
    QFETCH(QStringList, recipients);
    QFETCH(Pairs, results);
    QFETCH(int, index);
    QFETCH(QString, answer);
    QFETCH(QStringList, giversAfter);
    QFETCH(QStringList, recipientsAfter);
    QFETCH(Pairs, resultsAfter);

    Session session;
    arrange(session, givers, recipients, results);
    // The old name the callback must be offered is the entry at index in the pool being renamed.
    const QStringList& own = Pool(pool) == Pool::Giver ? givers : recipients;
    QStringList asked;
    // The callback is asked for the new name and is given the old one. The comparison below
    // requires it to be called exactly once.
    const bool stored = session.renameInPool(Pool(pool), index, [&](const QString& oldName) {
        asked.append(oldName);
        return answer;
    });
    QCOMPARE(asked, QStringList{own.at(index)});
    // An empty answer means nothing was stored and nothing changed; any other answer counts as
    // stored.
    QCOMPARE(stored, !answer.isEmpty());
    QCOMPARE(session.givers(), giversAfter);
    QCOMPARE(session.recipients(), recipientsAfter);
    QCOMPARE(session.results(), resultsAfter);
    // The views read the new names.
    if (!giversAfter.isEmpty())
        QCOMPARE(session.giverModel()->index(0, 0).data().toString(), giversAfter.first());
    if (!resultsAfter.isEmpty())
        QCOMPARE(session.resultsModel()->index(0, 1).data().toString(), resultsAfter.first().recipient);
}

// alerted lists the pairs the deletion reports to its callback, one per pair it undoes.
void TestEditing::deleteName_data()
{
    QTest::addColumn<int>("pool");
    QTest::addColumn<QStringList>("givers");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<Pairs>("results");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("giversAfter");
    QTest::addColumn<QStringList>("recipientsAfter");
    QTest::addColumn<Pairs>("resultsAfter");
    QTest::addColumn<Pairs>("alerted");

    const int giver = int(Pool::Giver);
    const int recip = int(Pool::Recipient);
    const QStringList& g = ExampleGivers;
    const QStringList& r = ExampleRecipients;
    const Pairs& p = ExampleResults;
    // Deleting Cid (giver index 1) removes (Bob, Cid), appends Bob to the givers, and reports that
    // pair.
    QTest::newRow("drawn giver: whoever drew them goes back")
        << giver << g << r << p << 1 << QStringList{"Ann", "Eve", "Bob"} << r << Pairs{{"Dee", "Eve"}}
        << Pairs{{"Bob", "Cid"}};
    // Deleting Dee from the recipients also removes the first Dee from the givers. (Dee, Eve)
    // goes, and Eve is appended to the recipients.
    QTest::newRow("recipient who drew, still a giver too: whom they drew goes back")
        << recip << QStringList{"Ann", "Dee"} << r << p << 2 << QStringList{"Ann"} << QStringList{"Ann", "Bob", "Eve"}
        << Pairs{{"Bob", "Cid"}} << Pairs{{"Dee", "Eve"}};
    // Ann is removed from both pools. No pair names Ann, so nothing is reported and the results
    // stay.
    QTest::newRow("in both pools, not in the results")
        << giver << g << r << p << 0 << QStringList{"Cid", "Eve"} << QStringList{"Bob", "Dee"} << p << Pairs{};
    // Only recipient index 1 loses Ann; the later copy stays.
    QTest::newRow("only the first copy in the other pool")
        << giver << QStringList{"Ann", "Bob"} << QStringList{"Bob", "Ann", "Ann"} << Pairs{} << 0 << QStringList{"Bob"}
        << QStringList{"Bob", "Ann"} << Pairs{} << Pairs{};
    // Only the first pair naming Cid as recipient is undone, so Bob returns and (Dee, Cid)
    // remains.
    QTest::newRow("only the first pair") << giver << QStringList{"Cid"} << QStringList{}
                                         << Pairs{{"Bob", "Cid"}, {"Dee", "Cid"}} << 0 << QStringList{"Bob"}
                                         << QStringList{} << Pairs{{"Dee", "Cid"}} << Pairs{{"Bob", "Cid"}};
    // Giver "ann" removes recipient "ann" only. (Bob, Ann) does not match, so nothing returns.
    QTest::newRow("case-sensitive lookups")
        << giver << QStringList{"ann"} << QStringList{"Ann", "ann"} << Pairs{{"Bob", "Ann"}} << 0 << QStringList{}
        << QStringList{"Ann"} << Pairs{{"Bob", "Ann"}} << Pairs{};
    // For a giver-pool deletion only the recipient column is searched, so (Bob, Cid) stays and
    // nothing is reported.
    QTest::newRow("a giver's name in the giver column stays")
        << giver << QStringList{"Bob"} << QStringList{} << Pairs{{"Bob", "Cid"}} << 0 << QStringList{} << QStringList{}
        << Pairs{{"Bob", "Cid"}} << Pairs{};
}

void TestEditing::deleteName()
{
    QFETCH(int, pool);
    QFETCH(QStringList, givers);
    QFETCH(QStringList, recipients);
    QFETCH(Pairs, results);
    QFETCH(int, index);
    QFETCH(QStringList, giversAfter);
    QFETCH(QStringList, recipientsAfter);
    QFETCH(Pairs, resultsAfter);
    QFETCH(Pairs, alerted);

    Session session;
    arrange(session, givers, recipients, results);
    const bool giverPool = Pool(pool) == Pool::Giver;
    Pairs told;
    // Runs once for each pair reported; the checks inside see the session in the middle of the
    // deletion.
    session.deleteFromPool(Pool(pool), index, [&](const ResultPair& pair) {
        told.append(pair);
        // While the alert is up the name has left the pools; the partner and the results have not moved yet.
        const QStringList& own = giverPool ? session.givers() : session.recipients();
        const QStringList& ownAfter = giverPool ? giversAfter : recipientsAfter;
        QCOMPARE(own, ownAfter.first(ownAfter.size() - 1));
        QCOMPARE(session.results(), results);
    });
    QCOMPARE(told, alerted);
    QCOMPARE(session.givers(), giversAfter);
    QCOMPARE(session.recipients(), recipientsAfter);
    QCOMPARE(session.results(), resultsAfter);
    // A deletion clears the selection in the pool it was made from.
    QCOMPARE(giverPool ? session.selectedGiver() : session.selectedRecipient(), -1);
}

void TestEditing::returnAllKeepsResultsOrderAndTellsViewsOnce()
{
    Session session;
    // Givers {Cid} and recipients {Ann}, with three pairs in a ring.
    arrange(session, {"Cid"}, {"Ann"}, {{"Ann", "Bob"}, {"Bob", "Cid"}, {"Cid", "Ann"}});
    session.selectGiver(0);
    QSignalSpy giversInserted(session.giverModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy giversReset(session.giverModel(), &QAbstractItemModel::modelReset);
    QSignalSpy recipientsInserted(session.recipientModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy recipientsReset(session.recipientModel(), &QAbstractItemModel::modelReset);
    QSignalSpy resultsReset(session.resultsModel(), &QAbstractItemModel::modelReset);
    QSignalSpy resultsRemoved(session.resultsModel(), &QAbstractItemModel::rowsRemoved);

    // Each pair's giver and recipient are appended in results order: givers Cid + Ann, Bob, Cid
    // and recipients Ann + Bob, Cid, Ann.
    session.returnAllPairs();
    // Names already there are not compared: Cid and Ann now stand twice.
    QCOMPARE(session.givers(), QStringList({"Cid", "Ann", "Bob", "Cid"}));
    QCOMPARE(session.recipients(), QStringList({"Ann", "Bob", "Cid", "Ann"}));
    QVERIFY(session.results().isEmpty());
    // Each view is told once, by either one insertion or one reset, never once per returned name.
    QCOMPARE(giversInserted.size() + giversReset.size(), 1);
    QCOMPARE(recipientsInserted.size() + recipientsReset.size(), 1);
    QCOMPARE(resultsReset.size() + resultsRemoved.size(), 1);
    QCOMPARE(session.selectedGiver(), 0);
    QCOMPARE(session.selectedRecipient(), -1);

    // With no results left, a second call appends nothing and signals nothing, so the counts stay
    // at 1.
    session.returnAllPairs();
    QCOMPARE(session.givers().size(), 4);
    QCOMPARE(giversInserted.size() + giversReset.size(), 1);
}

// The window is shown and exposed so that the simulated clicks reach visible viewports. Every
// window test starts from the example exchange.
void TestEditing::init()
{
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    arrange(session(), ExampleGivers, ExampleRecipients, ExampleResults);
}

void TestEditing::cleanup()
{
    // Checked while the window still exists, because takeOpenMenu() searches it.
    QVERIFY2(takeOpenMenu() == nullptr, "a pop-up menu was left open");
    VERIFY_SCRIPT_DONE(*m_desktop);
    // Marked saved so that destroying the window raises no exit question outside the script.
    m_window->ResultsSaved = true;
    m_window.reset();
    m_desktop.reset();
}

// Checks both pop-up menus. It fails if both are visible and hides whichever is open, so later
// steps and cleanup find none open.
QMenu* TestEditing::takeOpenMenu()
{
    QMenu* open = nullptr;
    for (QMenu* popup : {menu("mnupools"), menu("mnurespop")}) {
        if (popup->isVisible()) {
            if (open != nullptr)
                QTest::qFail("two pop-up menus are open", __FILE__, __LINE__);
            open = popup;
            popup->hide();
        }
    }
    return open;
}

// With row -1 the click lands 10 pixels from the left and 5 above the viewport's bottom. The
// QVERIFY makes sure that spot holds no entry, so the list must be short enough to leave space
// there.
void TestEditing::click(const QString& list, int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QAbstractItemView* target = view(list);
    const QPoint at = row >= 0 ? target->visualRect(target->model()->index(row, 0)).center()
                               : QPoint(10, target->viewport()->height() - 5);
    QVERIFY(row >= 0 || !target->indexAt(at).isValid());
    QTest::mouseClick(target->viewport(), button, modifiers, at);
}

void TestEditing::contextMenuKey(const QString& list)
{
    QAbstractItemView* target = view(list);
    target->setFocus();
    // A keyboard-reason event sent straight to the view, positioned at the view's top-left corner
    // in global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), target->mapToGlobal(QPoint()));
    QApplication::sendEvent(target, &event);
}

// selectedBefore and selectedAfter are -1 for no selection; row is -1 for the empty area. opens is
// a menu's object name, or empty when no menu should open, and activePool is the window's
// ActivePool afterwards.
void TestEditing::popupMenus_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("emptyPools");
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("activePool");
    QTest::addColumn<int>("selectedAfter");

    const int right = Qt::RightButton;
    const int left = Qt::LeftButton;
    const int below = -1;
    // Pools: the menu opens on the right button's release for the name already selected, wherever the pointer is.
    QTest::newRow("giver pool, right-click another name") << "Combo1" << false << 0 << right << 0 << 2 << "mnupools"
                                                          << "giver" << 0;
    QTest::newRow("giver pool, right-click with Ctrl")
        << "Combo1" << false << 1 << right << int(Qt::ControlModifier) << 0 << "mnupools"
        << "giver" << 1;
    QTest::newRow("giver pool, right-click below the names")
        << "Combo1" << false << 2 << right << 0 << below << "mnupools"
        << "giver" << 2;
    // With no giver selected a right-click opens nothing, and ActivePool stays empty.
    QTest::newRow("giver pool, nothing selected") << "Combo1" << false << -1 << right << 0 << 1 << ""
                                                  << "" << -1;
    QTest::newRow("giver pool, empty") << "Combo1" << true << -1 << right << 0 << below << ""
                                       << "" << -1;
    // A left click moves the selection to the clicked row and opens no menu.
    QTest::newRow("giver pool, left click selects") << "Combo1" << false << 0 << left << 0 << 2 << ""
                                                    << "" << 2;
    QTest::newRow("recipient pool, right-click") << "List2" << false << 2 << right << 0 << 0 << "mnupools"
                                                 << "recip" << 2;
    QTest::newRow("recipient pool, nothing selected") << "List2" << false << -1 << right << 0 << 0 << ""
                                                      << "" << -1;
    // Results: a click of either button selects the entry; only the right one opens the menu, and only on an entry.
    QTest::newRow("results, right-click an entry") << "ListView1" << false << -1 << right << 0 << 1 << "mnurespop"
                                                   << "" << 1;
    QTest::newRow("results, right-click another entry") << "ListView1" << false << 0 << right << 0 << 1 << "mnurespop"
                                                        << "" << 1;
    QTest::newRow("results, left click") << "ListView1" << false << -1 << left << 0 << 0 << ""
                                         << "" << 0;
    // Held keys change nothing: with Ctrl the view would otherwise take the selection off the pressed entry.
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("results, Ctrl+right-click the selected entry")
        << "ListView1" << false << 1 << right << ctrl << 1 << "mnurespop"
        << "" << 1;
    QTest::newRow("results, Shift+right-click another entry")
        << "ListView1" << false << 0 << right << int(Qt::ShiftModifier) << 1 << "mnurespop"
        << "" << 1;
    QTest::newRow("results, Ctrl+left click the selected entry") << "ListView1" << false << 0 << left << ctrl << 0 << ""
                                                                 << "" << 0;
    // As on any desktop list, a click on the empty part lets go of the selection.
    QTest::newRow("results, right-click below the entries") << "ListView1" << false << 0 << right << 0 << below << ""
                                                            << "" << -1;
}

void TestEditing::popupMenus()
{
    QFETCH(QString, list);
    QFETCH(bool, emptyPools);
    QFETCH(int, selectedBefore);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(int, row);
    QFETCH(QString, opens);
    QFETCH(QString, activePool);
    QFETCH(int, selectedAfter);

    // Emptied before selecting, so that selectedBefore -1 matches an empty list.
    if (emptyPools)
        session().emptyPools();
    const auto selected = [this, &list] {
        return list == "Combo1"  ? session().selectedGiver()
               : list == "List2" ? session().selectedRecipient()
                                 : session().selectedResult();
    };
    // Chosen by the same list name as selected(), then called with std::invoke on the session.
    const auto select = list == "Combo1"  ? &Session::selectGiver
                        : list == "List2" ? &Session::selectRecipient
                                          : &Session::selectResult;
    std::invoke(select, session(), selectedBefore);

    click(list, row, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
    QMenu* open = takeOpenMenu();
    // An empty QString() stands for no menu, matching the empty opens column.
    QCOMPARE(open ? open->objectName() : QString(), opens);
    QCOMPARE(window()->ActivePool, activePool);
    QCOMPARE(selected(), selectedAfter);
}

void TestEditing::runRoute(const QString& route)
{
    // Opens a pop-up menu by mouse or key, then chooses one of its items, as a click on it would.
    const auto choose = [this](const char* popup, const QString& item) {
        QMenu* open = takeOpenMenu();
        QVERIFY2(open && open->objectName() == popup, popup);
        // With no item named, the menu's default action runs. A named item must also belong to the
        // menu that opened.
        QAction* chosen = item.isEmpty() ? open->defaultAction() : m_window->findChild<QAction*>(item);
        QVERIFY(chosen && open->actions().contains(chosen));
        chosen->trigger();
    };
    // A route is "how target [item]"; parts.value(2) yields an empty string when no item is given.
    const QStringList parts = route.split(' ');
    const QString how = parts.at(0);
    if (how == "menu") {
        trigger(window(), qPrintable(parts.at(1)));
    } else if (how == "button") {
        QTest::mouseClick(m_window->findChild<QPushButton*>(parts.at(1)), Qt::LeftButton);
    } else if (how == "deletekey") {
        // The view is focused first so that it, not another widget, receives the Delete key.
        view(parts.at(1))->setFocus();
        QTest::keyClick(view(parts.at(1)), Qt::Key_Delete);
    } else if (how == "rightclick") {
        // On a pool, the pointer is over a name other than the selected one.
        click(parts.at(1), 0, Qt::RightButton);
        choose(parts.at(1) == "ListView1" ? "mnurespop" : "mnupools", parts.value(2));
    } else if (how == "menukey") {
        contextMenuKey(parts.at(1));
        // From the keyboard the menu starts on its default item, so that Enter runs it.
        auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(opened && opened->activeAction() == opened->defaultAction());
        choose(parts.at(1) == "ListView1" ? "mnurespop" : "mnupools", parts.value(2));
    } else {
        QFAIL(qPrintable("unknown route " + route));
    }
}

void TestEditing::everyRouteAsksAndCancelChangesNothing_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("editing"); // the name the input box offers, or empty for a question
    QTest::addColumn<Desktop::Message>("asks");

    const Desktop::Message none;
    // Edit routes expect no message box, only the input box offering the given name.
    const auto edit = [&none](const char* route, const char* name) { QTest::newRow(route) << route << name << none; };
    const auto ask = [](const char* route, const Desktop::Message& message) {
        QTest::newRow(route) << route << QString() << message;
    };
    // The selected giver is Cid, the selected recipient Dee, the selected result (Bob, Cid).
    edit("rightclick Combo1 mnupoolsed", "Cid");
    edit("menukey Combo1", "Cid");
    ask("rightclick List2 mnupoolsdel", confirmDelete("Dee"));
    edit("menukey List2", "Dee");
    edit("menu mnueditgivered", "Cid");
    edit("menu mnueditreciped", "Dee");
    ask("menu mnueditgiverdel", confirmDelete("Cid"));
    ask("menu mnueditrecipdel", confirmDelete("Dee"));
    ask("deletekey Combo1", confirmDelete("Cid"));
    ask("deletekey List2", confirmDelete("Dee"));
    // On the results menu the default item is Return Selected, so a route without an item asks
    // this.
    ask("rightclick ListView1", ReturnSelectedQuestion);
    ask("rightclick ListView1 mnurespopretall", ReturnAllQuestion);
    ask("menukey ListView1", ReturnSelectedQuestion);
    ask("menu mnueditselback", ReturnSelectedQuestion);
    ask("menu mnueditallback", ReturnAllQuestion);
    ask("menu mnueditclearpools", ClearQuestion);
    ask("button Command7", ClearQuestion);
}

void TestEditing::everyRouteAsksAndCancelChangesNothing()
{
    QFETCH(QString, route);
    QFETCH(QString, editing);
    QFETCH(Desktop::Message, asks);

    session().selectGiver(1);
    session().selectRecipient(2);
    session().selectResult(0);
    window()->ResultsSaved = true;
    // A cancelled question, or an input box answered with an empty string, must leave everything
    // as it was, selections and the saved flag included.
    if (editing.isEmpty())
        m_desktop->expect(asks, Desktop::Answer::Cancel);
    else
        m_desktop->expectInput(EditPrompt, "Edit Name", editing, QString());

    runRoute(route);
    VERIFY_SCRIPT_DONE(*m_desktop);
    QCOMPARE(session().givers(), ExampleGivers);
    QCOMPARE(session().recipients(), ExampleRecipients);
    QCOMPARE(session().results(), ExampleResults);
    QCOMPARE(session().selectedGiver(), 1);
    QCOMPARE(session().selectedRecipient(), 2);
    QCOMPARE(session().selectedResult(), 0);
    QVERIFY(window()->ResultsSaved);
}

void TestEditing::workedExampleThroughTheWindow()
{
    // Saved results count as saved only until they change: a change since is asked about at exit again.
    window()->ResultsSaved = true;

    // Cid has been drawn by Bob: deleting Cid puts Bob back among the givers.
    click("Combo1", 1, Qt::LeftButton);
    // Expected in order: the confirmation first, then the alert about Bob.
    m_desktop->expect(confirmDelete("Cid"), Desktop::Answer::Ok);
    m_desktop->expect({"Alert", "Cid has already been picked by Bob. Bob will be returned to the giver pool.",
                       Desktop::Icon::Information, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    runRoute("rightclick Combo1 mnupoolsdel");
    QCOMPARE(session().givers(), QStringList({"Ann", "Eve", "Bob"}));
    QCOMPARE(session().recipients(), ExampleRecipients);
    QCOMPARE(session().results(), (Pairs{{"Dee", "Eve"}}));
    // The deletion cleared the giver selection, which disables the menu entries that need a
    // selected giver.
    QCOMPARE(session().selectedGiver(), -1);
    QVERIFY(!enabled(window(), "mnueditgiverdel"));
    QVERIFY(!enabled(window(), "mnueditgivered"));

    // Dee drew Eve: the new name follows into the giver column.
    click("List2", 2, Qt::LeftButton);
    // Recipient index 2 is Dee, so (Dee, Eve) becomes (Di, Eve) and column 0 of the results view
    // shows Di.
    m_desktop->expectInput(EditPrompt, "Edit Name", "Dee", "Di");
    trigger(window(), "mnueditreciped");
    QCOMPARE(session().recipients(), QStringList({"Ann", "Bob", "Di"}));
    QCOMPARE(session().results(), (Pairs{{"Di", "Eve"}}));
    QCOMPARE(view("ListView1")->model()->index(0, 0).data().toString(), QString("Di"));

    // Right-clicking the pair selects it; the menu's default item returns it.
    session().recordPair("Eve", "Ann");
    m_desktop->expect(ReturnSelectedQuestion, Desktop::Answer::Ok);
    runRoute("rightclick ListView1");
    QCOMPARE(session().givers(), QStringList({"Ann", "Eve", "Bob", "Di"}));
    QCOMPARE(session().recipients(), QStringList({"Ann", "Bob", "Di", "Eve"}));
    QCOMPARE(session().results(), (Pairs{{"Eve", "Ann"}}));

    // Eve drew Ann: deleting Eve from the recipient pool puts Ann back among the recipients, and Eve leaves the
    // giver pool too.
    click("List2", 3, Qt::LeftButton);
    m_desktop->expect(confirmDelete("Eve"), Desktop::Answer::Ok);
    m_desktop->expect({"Alert", "Eve has already picked Ann. Ann will be returned to the recipient pool.",
                       Desktop::Icon::Information, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    runRoute("deletekey List2");
    QCOMPARE(session().givers(), QStringList({"Ann", "Bob", "Di"}));
    QCOMPARE(session().recipients(), QStringList({"Ann", "Bob", "Di", "Ann"}));
    QVERIFY(session().results().isEmpty());

    session().recordPair("Bob", "Di");
    session().recordPair("Di", "Bob");
    m_desktop->expect(ReturnAllQuestion, Desktop::Answer::Ok);
    // Both pairs are returned in results order: Bob and Di join the givers, and Di and Bob join
    // the recipients.
    trigger(window(), "mnueditallback");
    QCOMPARE(session().givers(), QStringList({"Ann", "Bob", "Di", "Bob", "Di"}));
    QCOMPARE(session().recipients(), QStringList({"Ann", "Bob", "Di", "Ann", "Di", "Bob"}));
    QVERIFY(session().results().isEmpty());
    QVERIFY(!window()->ResultsSaved);

    session().recordPair("Ann", "Bob");
    m_desktop->expect(ClearQuestion, Desktop::Answer::Ok);
    QTest::mouseClick(m_window->findChild<QPushButton*>("Command7"), Qt::LeftButton);
    QVERIFY(session().givers().isEmpty());
    QVERIFY(session().recipients().isEmpty());
    QVERIFY(session().results().isEmpty());
    QVERIFY(!window()->ResultsSaved);
    // After clearing, ActivePool is "recip", and both clear commands are disabled because there is
    // nothing left to clear.
    QCOMPARE(window()->ActivePool, QString("recip"));
    QVERIFY(!enabled(window(), "Command7"));
    QVERIFY(!enabled(window(), "mnueditclearpools"));
}

void TestEditing::rightPressElsewhereThenLeftClickOpensNothing()
{
    QAbstractItemView* results = view("ListView1");
    const QPoint onFirst = results->visualRect(results->model()->index(0, 0)).center();
    const QPoint onSecond = results->visualRect(results->model()->index(1, 0)).center();
    // The right button is pressed over one entry and released over another.
    QTest::mousePress(results->viewport(), Qt::RightButton, {}, onFirst);
    QTest::mouseRelease(results->viewport(), Qt::RightButton, {}, onSecond);
    QCOMPARE(takeOpenMenu(), nullptr);
    // The window still holds the right press after the release that opened nothing. The left click
    // that follows clears it and only selects row 1.
    QVERIFY(window()->ResultsRightButton);
    click("ListView1", 1, Qt::LeftButton);
    QCOMPARE(takeOpenMenu(), nullptr);
    QVERIFY(!window()->ResultsRightButton);
    QCOMPARE(session().selectedResult(), 1);
}

void TestEditing::returnAllAndClearAskEvenWithoutResults()
{
    // The menu entry is disabled without results; the command itself still asks.
    session().emptyResults();
    m_desktop->expect(ReturnAllQuestion, Desktop::Answer::Ok);
    // Called directly, because the menu entry is disabled without results. With nothing to return,
    // the pools stay the same after the OK.
    window()->mnueditallback_Click();
    QCOMPARE(session().givers(), ExampleGivers);
    QCOMPARE(session().recipients(), ExampleRecipients);

    m_desktop->expect(ClearQuestion, Desktop::Answer::Ok);
    trigger(window(), "mnueditclearpools");
    QVERIFY(session().givers().isEmpty());
    QVERIFY(session().recipients().isEmpty());
}

// QTEST_MAIN creates a full QApplication, which the window, views and menus need.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
