// The main window's commands that change an exchange under way: editing and deleting names in the pools, returning
// result pairs to the pools, and clearing everything; with the mouse and keyboard routes that reach them.

#include "Form2.h"

#include "ListViewEvents.h"
#include "platform/Desktop.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QTreeView>

#include <optional>

namespace
{

std::optional<Session::Pool> poolNamed(const QString& activePool)
{
    if (activePool == QLatin1String("giver"))
        return Session::Pool::Giver;
    if (activePool == QLatin1String("recip"))
        return Session::Pool::Recipient;
    return std::nullopt;
}

// Asks an OK/Cancel question; true for OK.
bool confirmed(QWidget* owner, const QString& caption, const QString& text)
{
    return Desktop::current().message(owner, {caption, text, Desktop::Icon::Question, Desktop::Buttons::OkCancel}) ==
           Desktop::Answer::Ok;
}

// A menu opened from the keyboard starts on its default item, so Enter runs it at once, as the desktop's own
// context menus do.
void highlightDefaultItem(QMenu* menu)
{
    if (menu->isVisible())
        menu->setActiveAction(menu->defaultAction());
}

} // namespace

void Form2::wireListEvents()
{
    // A right-click in a pool opens its menu for the name already selected, so the press must not select another.
    auto* givers = new ListViewEvents(Combo1, ListViewEvents::RightPress::LeavesSelection);
    connect(givers, &ListViewEvents::mouseReleased, this, &Form2::Combo1_MouseUp);
    connect(givers, &ListViewEvents::contextMenuKey, this, [this](QPoint at) {
        showPoolsMenu(QStringLiteral("giver"), at);
        highlightDefaultItem(mnupools);
    });
    connect(givers, &ListViewEvents::deleteKey, action("mnueditgiverdel"), &QAction::trigger);

    auto* recipients = new ListViewEvents(List2, ListViewEvents::RightPress::LeavesSelection);
    connect(recipients, &ListViewEvents::mouseReleased, this, &Form2::List2_MouseUp);
    connect(recipients, &ListViewEvents::contextMenuKey, this, [this](QPoint at) {
        showPoolsMenu(QStringLiteral("recip"), at);
        highlightDefaultItem(mnupools);
    });
    connect(recipients, &ListViewEvents::deleteKey, action("mnueditrecipdel"), &QAction::trigger);

    // On the results a click of either button selects the entry first, so the menu acts on the one clicked.
    auto* results = new ListViewEvents(ListView1, ListViewEvents::RightPress::Selects);
    connect(results, &ListViewEvents::mousePressed, this, &Form2::ListView1_MouseDown);
    connect(results, &ListViewEvents::entryClicked, this, &Form2::ListView1_ItemClick);
    connect(results, &ListViewEvents::contextMenuKey, this, [this](QPoint at) {
        if (m_session.selectedResult() >= 0) {
            mnurespop->popup(at);
            highlightDefaultItem(mnurespop);
        }
    });
}

void Form2::showPoolsMenu(const QString& pool, const QPoint& position)
{
    const bool giverPool = pool == QLatin1String("giver");
    const bool empty = giverPool ? m_session.givers().isEmpty() : m_session.recipients().isEmpty();
    const int selected = giverPool ? m_session.selectedGiver() : m_session.selectedRecipient();
    if (empty || selected < 0)
        return;
    ActivePool = pool;
    mnupools->popup(position);
}

void Form2::Combo1_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, const QPoint& position)
{
    if (Button == Qt::RightButton)
        showPoolsMenu(QStringLiteral("giver"), position);
}

void Form2::List2_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, const QPoint& position)
{
    if (Button == Qt::RightButton)
        showPoolsMenu(QStringLiteral("recip"), position);
}

void Form2::ListView1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, const QPoint&)
{
    ResultsRightButton = Button == Qt::RightButton;
}

void Form2::ListView1_ItemClick(int, const QPoint& position)
{
    if (ResultsRightButton)
        mnurespop->popup(position);
}

void Form2::mnueditgivered_Click()
{
    ActivePool = QStringLiteral("giver");
    mnupoolsed_Click();
}

void Form2::mnueditreciped_Click()
{
    ActivePool = QStringLiteral("recip");
    mnupoolsed_Click();
}

void Form2::mnueditgiverdel_Click()
{
    ActivePool = QStringLiteral("giver");
    mnupoolsdel_Click();
}

void Form2::mnueditrecipdel_Click()
{
    ActivePool = QStringLiteral("recip");
    mnupoolsdel_Click();
}

void Form2::mnupoolsed_Click()
{
    const auto pool = poolNamed(ActivePool);
    if (!pool)
        return;
    const int index = *pool == Session::Pool::Giver ? m_session.selectedGiver() : m_session.selectedRecipient();
    m_session.renameInPool(*pool, index, [this](const QString& oldName) {
        return Desktop::current().inputBox(
            this,
            QStringLiteral("Make changes to the name below. Name will be changed in both pools and results if found."),
            QStringLiteral("Edit Name"), oldName);
    });
}

void Form2::mnupoolsdel_Click()
{
    const auto pool = poolNamed(ActivePool);
    if (!pool)
        return;
    const bool giverPool = *pool == Session::Pool::Giver;
    const int index = giverPool ? m_session.selectedGiver() : m_session.selectedRecipient();
    const QStringList& names = giverPool ? m_session.givers() : m_session.recipients();
    if (index < 0 || index >= names.size())
        return;
    const QString name = names.at(index);
    if (!confirmed(this, QStringLiteral("Confirm Delete"),
                   QStringLiteral("Delete \"") + name +
                       QStringLiteral("\" from participant list? (Will also be deleted from results if found.)")))
        return;
    // A name of the giver pool that was drawn sends whoever drew it back to the giver pool, in plain sight: while the
    // recipients are hidden that shows a pair, so it is asked first. A giver's recipient going back goes into the
    // masked recipient pool and shows nothing.
    if (giverPool && recipientsHidden() && m_session.findPairByRecipient(name) >= 0 &&
        !confirmed(this, QStringLiteral("Please Confirm"), QStringLiteral("This shows a pair. Continue?")))
        return;

    m_session.deleteFromPool(*pool, index, [this, giverPool, &name](const ResultPair& pair) {
        // With the recipients hidden the message names nobody but the one being deleted: naming the partner would
        // show a pair.
        const QString text =
            recipientsHidden()
                ? (giverPool ? name + QStringLiteral(" has already been picked. Whoever drew ") + name +
                                   QStringLiteral(" will be returned to the giver pool.")
                             : name + QStringLiteral(" has already picked a name. It will be returned to the "
                                                     "recipient pool."))
            : giverPool ? name + QStringLiteral(" has already been picked by ") + pair.giver + QStringLiteral(". ") +
                              pair.giver + QStringLiteral(" will be returned to the giver pool.")
                        : name + QStringLiteral(" has already picked ") + pair.recipient + QStringLiteral(". ") +
                              pair.recipient + QStringLiteral(" will be returned to the recipient pool.");
        Desktop::current().message(this,
                                   {QStringLiteral("Alert"), text, Desktop::Icon::Information, Desktop::Buttons::Ok});
    });
}

void Form2::mnueditselback_Click()
{
    // Reached only with a selected entry; a call from code without one has nothing to return.
    const int selected = m_session.selectedResult();
    if (selected < 0)
        return;
    if (!confirmed(this, QStringLiteral("Please Confirm"), QStringLiteral("Return selected names to the pools?")))
        return;
    m_session.returnPair(selected);
}

void Form2::mnueditallback_Click()
{
    if (!confirmed(this, QStringLiteral("Please Confirm"), QStringLiteral("Return all names to the pools?")))
        return;
    m_session.returnAllPairs();
}

void Form2::mnueditclearpools_Click()
{
    if (!confirmed(this, QStringLiteral("Please Confirm"),
                   QStringLiteral("Clear all results and names from the giver and recipient pools?")))
        return;
    const Session::Command command(m_session);
    m_session.emptyPools();
    m_session.emptyResults();
    ResultsSaved = false;
}

void Form2::mnurespopret_Click()
{
    mnueditselback_Click();
}

void Form2::mnurespopretall_Click()
{
    mnueditallback_Click();
}
