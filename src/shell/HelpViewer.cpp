#include "HelpViewer.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int TopicRole = Qt::UserRole;
constexpr int KeywordRole = Qt::UserRole + 1;
} // namespace

HelpViewer::HelpViewer(HelpFile help, QWidget* owner)
    : QWidget(owner, Qt::Window), m_help(std::move(help)), m_tabs(new QTabWidget), m_contents(new QListWidget),
      m_indexFilter(new QLineEdit), m_index(new QListWidget), m_page(new QTextBrowser)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(m_help.title.isEmpty() ? QStringLiteral("Help") : m_help.title);
    resize(780, 540);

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
    connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* item = m_index->currentItem(); item != nullptr && !item->isHidden())
            openIndexEntry(item);
    });
    connect(m_index, &QListWidget::itemActivated, this, &HelpViewer::openIndexEntry);
    connect(m_index, &QListWidget::itemClicked, this, &HelpViewer::openIndexEntry);

    m_tabs->setObjectName(QStringLiteral("HelpTabs"));
    m_tabs->addTab(m_contents, QStringLiteral("&Contents"));
    m_tabs->addTab(indexPage, QStringLiteral("In&dex"));

    m_page->setObjectName(QStringLiteral("Topic"));
    m_page->setOpenLinks(false);
    connect(m_page, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_page);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 540});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);

    m_contents->setCurrentRow(0);
    m_contents->setFocus();
}

void HelpViewer::buildIndex()
{
    struct Entry {
        QString keyword;
        int topic;
    };
    QList<Entry> entries;
    for (int topic = 0; topic < m_help.topics.size(); ++topic) {
        for (const QString& keyword : m_help.topics.at(topic).keywords)
            entries.append({keyword, topic});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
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
        const bool match = keyword.contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && firstShown == nullptr)
            firstShown = item;
        if (match && chosen == nullptr && keyword.startsWith(wanted, Qt::CaseInsensitive))
            chosen = item;
    }
    m_index->setCurrentItem(chosen != nullptr ? chosen : firstShown);
}

void HelpViewer::openIndexEntry(QListWidgetItem* item)
{
    if (item != nullptr)
        showTopic(item->data(TopicRole).toInt());
}

void HelpViewer::showTopic(int index)
{
    if (index < 0 || index >= m_help.topics.size())
        return;
    m_current = index;
    const HelpTopic& topic = m_help.topics.at(index);
    m_page->setHtml(QStringLiteral("<h2>%1</h2>\n%2").arg(topic.title.toHtmlEscaped(), topic.html));
    if (m_contents->currentRow() != index) {
        const QSignalBlocker quiet(m_contents);
        m_contents->setCurrentRow(index);
    }
}

void HelpViewer::followLink(const QUrl& url)
{
    // Only links between topics lead anywhere; the help names web addresses as text.
    const QString id = url.hasFragment() ? url.fragment() : url.toString();
    showTopic(m_help.topicIndex(id));
}
