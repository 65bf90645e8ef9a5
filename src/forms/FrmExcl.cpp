/*
 * Edits a copy of the exclusions: pairs (one giver never draws one recipient) and households
 * (members never draw one another). Each handler that changes m_exclusions ends in refresh(),
 * which rebuilds List1 entry by entry, so row i is always entry i; chosenHousehold, Command3_Click
 * and Command9_Click depend on that. refresh() also calls updateButtons, which turns each button
 * on only when its action can do something, and updateOutlook. updateOutlook runs a CompleteDraw
 * on a background thread over copies of the session's lists. A generation count and a per-run stop
 * flag let only the newest answer reach Label3, and the destructor waits for every thread still
 * running. Files are read and written through the owner's last used folder setting.
 */
#include "FrmExcl.h"

#include "Form2.h"
#include "draw/CompleteDraw.h"
#include "files/Module2.h"
#include "files/PairFile.h"
#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{

const QString TextFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

// Not auto-default, so Enter in a list or drop-down reaches OK, the one default button, rather
// than whichever button last had focus.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    result->setAutoDefault(false);
    return result;
}

// The buddy gives the label's & shortcut its target. The label is made without a parent and takes
// one when the layout it joins is installed.
QLabel* label(const QString& text, QWidget* buddy)
{
    auto* result = new QLabel(text);
    result->setBuddy(buddy);
    return result;
}

} // namespace

FrmExcl::FrmExcl(Form2* owner, const Exclusions& exclusions, const QStringList& namesInPlay)
    : QDialog(owner), m_owner(owner), m_exclusions(exclusions)
{
    setObjectName(QStringLiteral("FrmExcl"));
    setWindowTitle(QStringLiteral("Exclusions"));
    // A set of the names in play, for quick membership checks in refresh() and Command9_Click.
    m_inPlay = QSet<QString>(namesInPlay.begin(), namesInPlay.end());

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Exclusions"));
    // Extended selection lets Remove take several entries at once.
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1->setUniformItemSizes(true);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("Giver"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setAccessibleName(QStringLiteral("Never draws"));
    for (QComboBox* combo : {Combo1, Combo2}) {
        combo->addItems(namesInPlay);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
    }
    // The second drop-down starts on the second name so the two differ and Add pair works at once.
    // With a single name both show it, and updateButtons keeps Add pair off.
    if (Combo2->count() > 1)
        Combo2->setCurrentIndex(1);
    Command1 = button(this, "Command1", QStringLiteral("Add &pair"));
    Check1 = new QCheckBox(QStringLiteral("&Both ways"), this);
    Check1->setObjectName(QStringLiteral("Check1"));

    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setAccessibleName(QStringLiteral("Household members"));
    // Multi-selection makes each click toggle one name, without Ctrl, so a household can be picked
    // with the mouse alone.
    List2->setSelectionMode(QAbstractItemView::MultiSelection);
    List2->setUniformItemSizes(true);
    List2->addItems(namesInPlay);
    Command2 = button(this, "Command2", QStringLiteral("Add &household"));
    Command9 = button(this, "Command9", QStringLiteral("&Change household"));

    Command3 = button(this, "Command3", QStringLiteral("&Remove"));
    Command4 = button(this, "Command4", QStringLiteral("Add pairs from a results file..."));
    Command5 = button(this, "Command5", QStringLiteral("Save..."));
    Command6 = button(this, "Command6", QStringLiteral("Load..."));
    Command7 = button(this, "Command7", QStringLiteral("OK"));
    Command7->setDefault(true);
    Command8 = button(this, "Command8", QStringLiteral("Cancel"));

    auto* pairRow = new QGridLayout;
    pairRow->addWidget(label(QStringLiteral("&Giver:"), Combo1), 0, 0);
    pairRow->addWidget(Combo1, 0, 1);
    pairRow->addWidget(label(QStringLiteral("&never draws:"), Combo2), 1, 0);
    pairRow->addWidget(Combo2, 1, 1);
    auto* pairButtons = new QHBoxLayout;
    pairButtons->addWidget(Check1);
    pairButtons->addStretch();
    pairButtons->addWidget(Command1);
    pairRow->addLayout(pairButtons, 2, 0, 1, 2);
    pairRow->addWidget(label(QStringLiteral("Household (choose two or more, &members never draw one another):"), List2),
                       3, 0, 1, 2);
    pairRow->addWidget(List2, 4, 0, 1, 2);
    auto* householdButtons = new QHBoxLayout;
    householdButtons->addStretch();
    householdButtons->addWidget(Command9);
    householdButtons->addWidget(Command2);
    pairRow->addLayout(householdButtons, 5, 0, 1, 2);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(label(QStringLiteral("&Exclusions (giver > never draws):"), List1));
    listColumn->addWidget(List1, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(Command3);
    listButtons->addStretch();
    listButtons->addWidget(Command6);
    listButtons->addWidget(Command5);
    listColumn->addLayout(listButtons);
    listColumn->addWidget(Command4, 0, Qt::AlignLeft);

    auto* columns = new QHBoxLayout;
    columns->addLayout(listColumn, 3);
    columns->addLayout(pairRow, 2);
    // Whether the givers left can still all draw, in a line that follows the list.
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);
    // An answer that takes a moment says that it is on its way rather than show the last list's.
    m_outlookWait = new QTimer(this);
    m_outlookWait->setSingleShot(true);
    m_outlookWait->setInterval(300);
    connect(m_outlookWait, &QTimer::timeout, this,
            [this] { Label3->setText(QStringLiteral("Working out whether a complete draw is possible...")); });
    auto* okRow = new QHBoxLayout;
    okRow->addWidget(Label3, 1);
    okRow->addWidget(Command7);
    okRow->addWidget(Command8);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(okRow);
    resize(640, 420);

    connect(Command1, &QPushButton::clicked, this, &FrmExcl::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmExcl::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FrmExcl::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FrmExcl::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &FrmExcl::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &FrmExcl::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command8, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command9, &QPushButton::clicked, this, &FrmExcl::Command9_Click);
    // showChosenHousehold runs first and changes List2's selection, which itself calls
    // updateButtons. The second connection then brings Remove and Change household up to date for
    // List1.
    connect(List1, &QListWidget::itemSelectionChanged, this, &FrmExcl::showChosenHousehold);
    connect(List1, &QListWidget::itemSelectionChanged, this, &FrmExcl::updateButtons);
    connect(List2, &QListWidget::itemSelectionChanged, this, &FrmExcl::updateButtons);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &FrmExcl::updateButtons);
    connect(Combo2, &QComboBox::currentIndexChanged, this, &FrmExcl::updateButtons);
    // Fills the list and starts the first outlook before the dialog is shown.
    refresh();
}

void FrmExcl::refresh()
{
    List1->clear();
    // The palette's disabled text colour greys out entries that name somebody outside this
    // exchange; such entries are still kept.
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (const Exclusions::Entry& entry : m_exclusions.entries()) {
        // List items are plain text, so a name shows exactly as typed. A pair shows as the saved file writes it,
        // with a name that holds " > " quoted, so that the line reads one way only.
        auto* item = new QListWidgetItem(entry.household ? Exclusions::describe(entry) : exclusionLine(entry), List1);
        const bool known = std::all_of(entry.names.begin(), entry.names.end(),
                                       [this](const QString& name) { return m_inPlay.contains(name); });
        if (!known) {
            item->setForeground(grey);
            item->setToolTip(QStringLiteral("Not everybody named here takes part in this exchange; kept for later."));
        }
    }
    // The buttons and the outlook both depend on the new list, so both follow every rebuild.
    updateButtons();
    updateOutlook();
}

FrmExcl::~FrmExcl()
{
    // Only the newest run's flag needs setting, because each earlier run was told to stop when the
    // next one began.
    if (m_outlookStop)
        m_outlookStop->store(true);
    // Each thread's work captures this, so the window waits for all of them before it goes.
    // Threads still listed here have not had their finished handler run, so they are deleted
    // directly.
    for (QThread* thread : std::as_const(m_outlookThreads)) {
        thread->wait();
        delete thread;
    }
}

void FrmExcl::updateOutlook()
{
    // The count goes up first, so any answer still queued from an older run carries a stale number
    // and showOutlook drops it.
    ++m_outlookGeneration;
    if (m_outlookStop)
        m_outlookStop->store(true);
    m_outlookWait->stop();
    const Session& session = m_owner->session();
    // With no givers there is nothing to decide: the line is cleared and no thread starts.
    if (session.givers().isEmpty()) {
        Label3->clear();
        return;
    }
    // Each run has its own flag, shared with its thread, so replacing m_outlookStop later never
    // frees a flag that a running thread still reads.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_outlookStop = stop;
    const int generation = m_outlookGeneration;
    // The work has its own copies of the lists; it never touches the window but through the queued answer, and the
    // window waits for it before it goes.
    QThread* thread = QThread::create([this, stop, generation, givers = session.givers(), pool = session.recipients(),
                                       results = session.results(), exclusions = m_exclusions] {
        CompleteDraw draw(givers, pool, results, exclusions);
        // decide asks the callback whether to go on; once a newer list or the destructor sets the
        // flag, the search ends as Cancelled.
        const CompleteDraw::Status status = draw.decide([&stop] { return !stop->load(); });
        // A cancelled run posts nothing, so Label3 keeps the waiting text until the newer run
        // answers.
        if (status == CompleteDraw::Status::Cancelled)
            return;
        const QString text =
            status == CompleteDraw::Status::Found
                ? QStringLiteral("A complete draw is possible.")
                : QStringLiteral("No complete draw is possible: %1").arg(describeObstacle(draw.obstacle()));
        // The answer is queued to the window's thread, which is the only place Label3 is touched.
        QMetaObject::invokeMethod(
            this, [this, generation, text] { showOutlook(generation, text); }, Qt::QueuedConnection);
    });
    // Listed so the destructor can wait for threads that have not finished. A finished thread
    // takes itself off the list and is deleted once control is back in the event loop.
    m_outlookThreads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_outlookThreads.removeOne(thread);
        thread->deleteLater();
    });
    // Low priority keeps the window's own thread ahead of the search.
    thread->start(QThread::LowPriority);
    m_outlookWait->start();
}

void FrmExcl::showOutlook(int generation, const QString& text)
{
    // Example: run 3 is still working when a removal starts run 4. If run 3 finishes Found before
    // it sees its flag, its text carries 3, not 4, and is ignored here.
    if (generation != m_outlookGeneration)
        return;
    m_outlookWait->stop();
    Label3->setText(text);
}

int FrmExcl::chosenHousehold() const
{
    const QModelIndexList rows = List1->selectionModel()->selectedRows();
    // Zero rows, several rows, or one row that is a pair all give -1. The row number is used as
    // the entry index because refresh() keeps the two in step.
    if (rows.size() != 1 || !m_exclusions.entries().at(rows.first().row()).household)
        return -1;
    return rows.first().row();
}

void FrmExcl::showChosenHousehold()
{
    const int index = chosenHousehold();
    if (index < 0)
        return;
    // Members who are not in this exchange have no row in List2, so they are not shown;
    // Command9_Click keeps them.
    const QStringList& members = m_exclusions.entries().at(index).names;
    for (int row = 0; row < List2->count(); ++row)
        List2->item(row)->setSelected(members.contains(List2->item(row)->text()));
}

void FrmExcl::updateButtons()
{
    // Needs a giver, and a recipient different from the giver; with empty drop-downs the index is
    // -1 and the button is off.
    Command1->setEnabled(Combo1->currentIndex() >= 0 && Combo1->currentText() != Combo2->currentText());
    Command2->setEnabled(List2->selectedItems().size() >= 2);
    Command9->setEnabled(chosenHousehold() >= 0 && List2->selectedItems().size() >= 2);
    Command3->setEnabled(!List1->selectedItems().isEmpty());
    Command5->setEnabled(!m_exclusions.isEmpty());
}

void FrmExcl::Command1_Click()
{
    if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0)
        return;
    const QString giver = Combo1->currentText();
    const QString recipient = Combo2->currentText();
    const bool both = Check1->isChecked();
    const bool added = m_exclusions.addPair(giver, recipient);
    // The return way is tried only when Both ways is ticked. The alert comes only when neither
    // direction was new: if A > B is already listed and Both ways is ticked, adding B > A still
    // counts as a change.
    const bool addedBack = both && m_exclusions.addPair(recipient, giver);
    if (!added && !addedBack) {
        alert(both ? QStringLiteral("%1 > %2 and %2 > %1 are already in the list.").arg(giver, recipient)
                   : QStringLiteral("%1 > %2 is already in the list.").arg(giver, recipient));
        return;
    }
    refresh();
    // Chooses the last row so the list shows an entry just added.
    List1->setCurrentRow(List1->count() - 1);
}

QStringList FrmExcl::chosenNames() const
{
    // Names come in List2's order, not the order they were clicked.
    QStringList members;
    for (int row = 0; row < List2->count(); ++row) {
        if (List2->item(row)->isSelected())
            members.append(List2->item(row)->text());
    }
    return members;
}

void FrmExcl::Command2_Click()
{
    const QStringList members = chosenNames();
    if (members.size() < 2)
        return;
    // A false return means the household could not be added; the message reads it as the same
    // names already forming one household.
    if (!m_exclusions.addHousehold(members)) {
        alert(QStringLiteral("%1 are already in one household.").arg(joinNames(members)));
        return;
    }
    // Clearing the chosen names leaves List2 ready for the next household.
    List2->clearSelection();
    refresh();
    List1->setCurrentRow(List1->count() - 1);
}

void FrmExcl::Command9_Click()
{
    int index = chosenHousehold();
    if (index < 0)
        return;
    // Members keep their places; those not in this exchange are not among the names to choose from and stay.
    const QStringList chosen = chosenNames();
    // Old members keep their order: those outside this exchange always stay, and in-play members
    // stay only if still chosen. Newly chosen names then go at the end. Example: household Ann,
    // Bob, Cy with Cy not in play, and Bob and Dee chosen, gives Bob, Cy, Dee.
    QStringList members;
    for (const QString& name : m_exclusions.entries().at(index).names) {
        if (!m_inPlay.contains(name) || chosen.contains(name))
            members.append(name);
    }
    for (const QString& name : chosen) {
        if (!members.contains(name))
            members.append(name);
    }
    // A household inside another adds nothing, and the list would lose it when it is next saved and loaded (or
    // kept and restored): the change is refused, or the households it now holds whole are taken out, and either
    // way the organiser is told.
    const auto holdsAll = [](const QStringList& outer, const QStringList& inner) {
        return std::all_of(inner.begin(), inner.end(), [&outer](const QString& name) { return outer.contains(name); });
    };
    const QList<Exclusions::Entry>& entries = m_exclusions.entries();
    QList<int> inside;
    // The household being changed and all pairs are skipped. If another household already holds
    // every new member, the change is refused; a household that the new members hold whole is
    // marked to be taken out.
    for (int i = 0; i < entries.size(); ++i) {
        if (i == index || !entries.at(i).household)
            continue;
        if (holdsAll(entries.at(i).names, members)) {
            alert(QStringLiteral("%1 are already in one household: %2. The household is left as it was.")
                      .arg(joinNames(members), exclusionLine(entries.at(i))));
            return;
        }
        if (holdsAll(members, entries.at(i).names))
            inside.append(i);
    }
    // When changeHousehold refuses, the dialog leaves everything as it was and shows no message.
    if (!m_exclusions.changeHousehold(index, members))
        return;
    QStringList taken;
    // Removing from the highest marked row down keeps the lower marked rows valid. Each removal
    // above the changed household moves it up one: with index 4 and marked rows 1 and 6, row 6
    // goes (index stays 4), then row 1 (index becomes 3). Prepending keeps the message in list
    // order.
    for (auto row = inside.crbegin(); row != inside.crend(); ++row) {
        taken.prepend(exclusionLine(m_exclusions.entries().at(*row)));
        m_exclusions.removeAt(*row);
        if (*row < index)
            --index;
    }
    refresh();
    List1->setCurrentRow(index);
    if (!taken.isEmpty()) {
        alert(QStringLiteral("The changed household holds all of %1, so %2 been taken out of the list.")
                  .arg(joinNames(taken), taken.size() == 1 ? QStringLiteral("that household has")
                                                           : QStringLiteral("those households have")));
    }
}

void FrmExcl::Command3_Click()
{
    QList<int> rows;
    for (const QModelIndex& index : List1->selectionModel()->selectedRows())
        rows.append(index.row());
    // Removing from the highest row down keeps each lower row's index valid: chosen rows 2 and 5
    // are removed as 5 and then 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_exclusions.removeAt(row);
    refresh();
}

void FrmExcl::addPairs(const QList<ResultPair>& pairs)
{
    // What addPair returns is not checked here, so pairs that are already listed pass by without
    // any message.
    for (const ResultPair& pair : pairs)
        m_exclusions.addPair(pair.giver, pair.recipient);
    refresh();
}

QString FrmExcl::lastUsedFolder() const
{
    // Falls back to the program's folder when no folder has been stored yet.
    return m_owner->Settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), programFolder());
}

void FrmExcl::rememberFolder(const QString& path)
{
    m_owner->Settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);
}

void FrmExcl::alert(const QString& text)
{
    Desktop::current().message(this, {QStringLiteral("Alert"), text, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
}

std::optional<QByteArray> FrmExcl::readChosenFile(const QString& title)
{
    const QString path = ShowOpenDialog(this, TextFilter, title, lastUsedFolder());
    // An empty path means the Open dialog was cancelled; nothing is read and nothing is said.
    if (path.isEmpty())
        return std::nullopt;
    rememberFolder(path);
    QString reason;
    // Reading stops at MaxPairFileSize; a failure shows its reason and gives nothing back.
    std::optional<QByteArray> bytes = readWholeFile(path, MaxPairFileSize, &reason);
    if (!bytes)
        showReadError(this, path, reason, QStringLiteral("The exclusions are left as they were."));
    // The path is kept even after a failed read, but callers use it only after the bytes have come
    // back.
    m_chosenPath = path;
    return bytes;
}

void FrmExcl::Command4_Click()
{
    const std::optional<QByteArray> bytes = readChosenFile(QStringLiteral("Select results file..."));
    if (!bytes)
        return;
    // Pairs taken from the results file go in only when the whole file parsed; otherwise the
    // reason is shown and the list stays as it was.
    const PairFile file = pairsFromResultsText(*bytes);
    if (!file.ok) {
        alert(QStringLiteral("No pairs were added from %1. %2").arg(m_chosenPath, file.error));
        return;
    }
    addPairs(file.pairs);
}

void FrmExcl::Command5_Click()
{
    const QString path = ShowSaveDialog(this, TextFilter, QStringLiteral("Select file name..."), lastUsedFolder());
    if (path.isEmpty())
        return;
    rememberFolder(path);
    QString reason;
    // The owner hears about the list only after the file has been written in full.
    if (!saveWholeFile(path, exclusionListText(m_exclusions), &reason)) {
        showSaveError(this, path, reason);
        return;
    }
    m_owner->exclusionsKeptInFile(m_exclusions);
    // The blank line and quotes set the path apart, shown with the platform's own separators.
    Desktop::current().message(this, {QStringLiteral("File Saved"),
                                      QStringLiteral("Exclusions were successfully saved to\r\n\r\n\"") +
                                          QDir::toNativeSeparators(path) + QLatin1Char('"'),
                                      Desktop::Icon::Information, Desktop::Buttons::Ok});
}

void FrmExcl::Command6_Click()
{
    const std::optional<QByteArray> bytes = readChosenFile(QStringLiteral("Select file to load..."));
    if (!bytes)
        return;
    const Exclusions loaded = exclusionsFromListText(*bytes);
    // A file with no exclusions changes nothing, even when the list is empty.
    if (loaded.isEmpty()) {
        alert(QStringLiteral("No exclusions were found in %1. The list is left as it was.").arg(m_chosenPath));
        return;
    }
    bool replace = true;
    // With an empty list there is nothing to lose, so the loaded list replaces it without asking.
    if (!m_exclusions.isEmpty()) {
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Please Confirm"),
                   QStringLiteral("Replace the exclusions in the list with those in %1? Choose No to add them to the "
                                  "list instead.")
                       .arg(m_chosenPath),
                   Desktop::Icon::Question, Desktop::Buttons::YesNoCancel});
        if (answer == Desktop::Answer::Cancel)
            return;
        replace = answer == Desktop::Answer::Yes;
    }
    // Yes replaces the list and passes it to the owner as kept in that file. No adds the loaded
    // entries one by one, and the owner is not told. Cancel returns before either.
    if (replace) {
        m_exclusions = loaded;
        m_owner->exclusionsKeptInFile(loaded);
    } else {
        for (const Exclusions::Entry& entry : loaded.entries()) {
            if (entry.household)
                m_exclusions.addHousehold(entry.names);
            else
                m_exclusions.addPair(entry.names.at(0), entry.names.at(1));
        }
    }
    refresh();
}
