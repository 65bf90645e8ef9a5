/*
 * Builds a help window from one HelpFile: a contents list and a keyword index on the left, a
 * HelpPage on the right. Every way of choosing a topic (contents row, index entry, in-page link)
 * ends in showTopic, which records the step in m_history, and goBack/goForward only move m_place
 * along that list. display is the one place that renders a topic and updates the contents
 * selection and the Back/Forward actions. The constructor's final setCurrentRow(0) fires
 * currentRowChanged, so the first topic reaches showTopic like any later choice.
 */
#include "HelpViewer.h"

#include "HelpPage.h"

#include <QAction>
#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// TopicRole holds an entry's topic index; KeywordRole holds its bare word, so filtering never
// matches the topic title appended to shared words.
constexpr int TopicRole = Qt::UserRole;
constexpr int KeywordRole = Qt::UserRole + 1;
constexpr QSize PreferredSize(780, 540);
// Room for a window manager's borders and title bar, which are not known before the window is first shown.
constexpr QSize FrameAllowance(16, 48);
} // namespace

HelpViewer::HelpViewer(HelpFile help, QWidget* owner)
    : QMainWindow(owner, Qt::Window), m_help(std::move(help)), m_back(new QAction(this)), m_forward(new QAction(this)),
      m_splitter(new QSplitter), m_tabs(new QTabWidget), m_contents(new QListWidget), m_indexFilter(new QLineEdit),
      m_index(new QListWidget), m_page(new HelpPage)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(m_help.title.isEmpty() ? QStringLiteral("Help") : m_help.title);
    // A first size only; fitInto can later shrink and center the window for a given screen area.
    resize(PreferredSize);

    m_back->setObjectName(QStringLiteral("Back"));
    m_back->setText(QStringLiteral("&Back"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setShortcut(QKeySequence::Back);
    m_back->setToolTip(QStringLiteral("Back to the topic shown before (%1)")
                           .arg(m_back->shortcut().toString(QKeySequence::NativeText)));
    connect(m_back, &QAction::triggered, this, &HelpViewer::goBack);
    m_forward->setObjectName(QStringLiteral("Forward"));
    m_forward->setText(QStringLiteral("&Forward"));
    m_forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setToolTip(QStringLiteral("Forward to the topic shown after this one (%1)")
                              .arg(m_forward->shortcut().toString(QKeySequence::NativeText)));
    connect(m_forward, &QAction::triggered, this, &HelpViewer::goForward);
    auto* toolBar = addToolBar(QStringLiteral("Navigation"));
    toolBar->setObjectName(QStringLiteral("Navigation"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(m_back);
    toolBar->addAction(m_forward);
    // With this disabled and no context menu, the toolbar cannot be hidden.
    toolBar->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    // Esc has no button or menu, so its action is added to the window itself to make the shortcut
    // live.
    auto* closing = new QAction(this);
    closing->setShortcut(Qt::Key_Escape);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    addAction(closing);

    m_contents->setObjectName(QStringLiteral("Contents"));
    m_contents->setAccessibleName(QStringLiteral("Contents"));
    for (const HelpTopic& topic : m_help.topics)
        m_contents->addItem(topic.title);
    connect(m_contents, &QListWidget::currentRowChanged, this, &HelpViewer::showTopic);

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    auto* prompt = new QLabel(QStringLiteral("&Type the word you are looking for:"));
    prompt->setBuddy(m_indexFilter);
    m_indexFilter->setObjectName(QStringLiteral("IndexFilter"));
    m_indexFilter->setClearButtonEnabled(true);
    m_index->setObjectName(QStringLiteral("Index"));
    m_index->setAccessibleName(QStringLiteral("Index"));
    indexLayout->addWidget(prompt);
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_index, 1);
    buildIndex();
    connect(m_indexFilter, &QLineEdit::textChanged, this, &HelpViewer::filterIndex);
    // The current index entry may be null or hidden after filtering; Return opens it only when it
    // is visible.
    connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* item = m_index->currentItem(); item != nullptr && !item->isHidden())
            openIndexEntry(item);
    });
    // Both signals can arrive for one click; the second is ignored because showTopic skips the
    // topic already shown.
    connect(m_index, &QListWidget::itemActivated, this, &HelpViewer::openIndexEntry);
    connect(m_index, &QListWidget::itemClicked, this, &HelpViewer::openIndexEntry);

    m_tabs->setObjectName(QStringLiteral("HelpTabs"));
    m_tabs->addTab(m_contents, QStringLiteral("&Contents"));
    m_tabs->addTab(indexPage, QStringLiteral("In&dex"));

    m_page->setObjectName(QStringLiteral("Topic"));
    // The browser follows no link itself; every click goes through followLink.
    m_page->setOpenLinks(false);
    connect(m_page, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);

    // The longest title stays whole beside a scroll bar in every style: the list never gets narrower than that, and
    // the splitter and the tabs around it follow its minimum.
    m_contents->setMinimumWidth(m_contents->sizeHintForColumn(0) + 2 * m_contents->frameWidth() +
                                style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_tabs);
    m_splitter->addWidget(m_page);
    m_splitter->setStretchFactor(1, 1);
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(m_splitter);
    setCentralWidget(central);
    // The initial split gives the left side its natural width and the page the rest of the
    // preferred width.
    m_splitter->setSizes({contentsWidth(), PreferredSize.width() - contentsWidth()});

    // m_current is still -1, so this row change reaches showTopic(0) and starts the history as [0]
    // with m_place 0.
    m_contents->setCurrentRow(0);
    m_contents->setFocus();
}

int HelpViewer::contentsWidth() const
{
    // Wide enough for the longest title beside a scroll bar, inside the tab page.
    return m_contents->sizeHintForColumn(0) + 2 * m_contents->frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
           8;
}

// Example: an 800x500 area gives room 784x452, so the window is 780x452 and its outer 796x500 sits
// at x+2, y+0.
void HelpViewer::fitInto(const QRect& available)
{
    const QSize room = (available.size() - FrameAllowance).expandedTo(QSize(1, 1));
    // The minimum size hint wins over the preferred size, but neither may exceed the room.
    const QSize size = PreferredSize.boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
    resize(size);
    // The page gives way before the contents do, down to half the window.
    const int contents = std::min(contentsWidth(), size.width() / 2);
    m_splitter->setSizes({contents, size.width() - contents});
    const QSize outer = size + FrameAllowance;
    // Clamping the offset at zero keeps the top-left corner inside the area even when the window
    // is larger.
    move(available.x() + std::max(0, (available.width() - outer.width()) / 2),
         available.y() + std::max(0, (available.height() - outer.height()) / 2));
}

void HelpViewer::buildIndex()
{
    struct Entry {
        QString keyword;
        int topic;
    };
    QList<Entry> entries;
    for (int topic = 0; topic < m_help.topics.size(); ++topic) {
        // A word listed twice for a topic, in whatever capitals, is one entry: the first spelling stands.
        QSet<QString> words;
        for (const QString& keyword : m_help.topics.at(topic).keywords) {
            // Comparing case-folded forms makes "Print" and "print" in one topic a single entry.
            const QString word = keyword.toCaseFolded();
            if (!words.contains(word)) {
                words.insert(word);
                entries.append({keyword, topic});
            }
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps equal words in topic order, so shared entries list their topics as the
    // file does.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return collator.compare(a.keyword, b.keyword) < 0; });

    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        const auto sameWord = [&](qsizetype j) {
            return j >= 0 && j < entries.size() &&
                   entries.at(j).keyword.compare(entry.keyword, Qt::CaseInsensitive) == 0;
        };
        // A word found in several topics names the topic, so the entries can be told apart.
        const bool shared = sameWord(i - 1) || sameWord(i + 1);
        auto* item = new QListWidgetItem(
            shared ? entry.keyword + QStringLiteral(", ") + m_help.topics.at(entry.topic).title : entry.keyword);
        item->setData(TopicRole, entry.topic);
        item->setData(KeywordRole, entry.keyword);
        m_index->addItem(item);
    }
}

void HelpViewer::filterIndex(const QString& text)
{
    // Entries whose word holds the typed text stay; the first whose word begins with it is chosen, as that is most
    // likely the word being typed.
    const QString wanted = text.trimmed();
    QListWidgetItem* chosen = nullptr;
    QListWidgetItem* firstShown = nullptr;
    for (int row = 0; row < m_index->count(); ++row) {
        QListWidgetItem* item = m_index->item(row);
        const QString keyword = item->data(KeywordRole).toString();
        // An empty filter is contained in every word, so clearing the field shows all entries and
        // chooses the first.
        const bool match = keyword.contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && firstShown == nullptr)
            firstShown = item;
        // Example: typing "ab" shows "cabin" and "about" and chooses "about".
        if (match && chosen == nullptr && keyword.startsWith(wanted, Qt::CaseInsensitive))
            chosen = item;
    }
    // When nothing matches, the current item becomes null.
    m_index->setCurrentItem(chosen != nullptr ? chosen : firstShown);
}

void HelpViewer::openIndexEntry(QListWidgetItem* item)
{
    if (item != nullptr)
        showTopic(item->data(TopicRole).toInt());
}

void HelpViewer::showTopic(int index)
{
    // Out-of-range indexes, such as -1 for an unknown link target, are ignored, as is the topic
    // already on show, so the history never repeats a topic twice in a row.
    if (index < 0 || index >= m_help.topics.size() || index == m_current)
        return;
    // Choosing a new topic drops every forward step. Example: history [0,3,5] at place 1 becomes
    // [0,3,7] at place 2 after showTopic(7).
    m_history.resize(m_place + 1);
    m_history.append(index);
    ++m_place;
    display(index);
}

void HelpViewer::goBack()
{
    // Back and Forward only move m_place; the history list itself is left as it is.
    if (m_place > 0)
        display(m_history.at(--m_place));
}

void HelpViewer::goForward()
{
    if (m_place + 1 < m_history.size())
        display(m_history.at(++m_place));
}

void HelpViewer::display(int index)
{
    m_current = index;
    const HelpTopic& topic = m_help.topics.at(index);
    // The title is escaped, but the topic text goes in as HTML.
    m_page->setHtml(QStringLiteral("<h2>%1</h2>\n%2").arg(topic.title.toHtmlEscaped(), topic.html));
    m_page->setAccessibleName(topic.title);
    if (m_contents->currentRow() != index) {
        // Blocking the signal keeps this selection change from reaching showTopic, which would
        // push an extra history entry during Back or Forward.
        const QSignalBlocker quiet(m_contents);
        m_contents->setCurrentRow(index);
    }
    // The actions follow m_place, so they are right after every showTopic, goBack and goForward.
    m_back->setEnabled(m_place > 0);
    m_forward->setEnabled(m_place + 1 < m_history.size());
}

void HelpViewer::followLink(const QUrl& url)
{
    // Only links between topics lead anywhere; the help names web addresses as text.
    const QString id = url.hasFragment() ? url.fragment() : url.toString();
    showTopic(m_help.topicIndex(id));
}
