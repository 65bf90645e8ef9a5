/*
 * An "Add Names" dialog: names are typed, imported from a text file, edited or deleted in a
 * string-list model, and on OK entered into the owning window's session, either replacing its
 * pools or appended to them. Every change to the name box, the model or the list's selection runs
 * updateButtons, so the buttons only offer what the current state allows. Import and save read or
 * write whole files through shared helpers and remember the last used folder in the settings. The
 * owner must outlive the dialog, since Form_Load and Command5_Click reach its session.
 */
#include "Form3.h"

#include "FocusMark.h"
#include "Form2.h"
#include "Twips.h"
#include "files/Module2.h"
#include "files/NameListFormat.h"
#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

namespace
{

// Builds one named push button with its caption, place and tooltip; the dialog parents it, so Qt
// deletes it along with the dialog.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& toolTip,
                    const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

// Widgets are made first and connected next; then Form_Load and updateButtons give the first
// state, since an empty model sends no signal that would set the buttons.
Form3::Form3(Form2* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_owner(owner), m_names(new QStringListModel(this))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Add Names"));
    // Every place and the fixed size are given in twips and turned into pixels by tw, which is
    // derived from the dialog's font; the dialog cannot be resized.
    const Twips tw = Twips::forFont(font());
    setFixedSize(tw.size(4560, 3885));

    Label1 = new QLabel(QStringLiteral("Name to add:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(tw.rect(60, 60, 1455, 195));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(tw.rect(60, 300, 2955, 285));
    // Names are taken as typed or pasted, up to the longest name the program takes anywhere.
    Text1->setMaxLength(Session::MaxNameLength);
    Label1->setBuddy(Text1);
    Label2 = new QLabel(QStringLiteral("Names:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(tw.rect(90, 780, 1575, 195));
    List1 = new QListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(tw.rect(60, 1020, 2985, 2400));
    List1->setAccessibleName(QStringLiteral("Names"));
    List1->setModel(m_names);
    // With one row at most selected, selectedIndex's first selected row is the whole selection.
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names in the list change only through the Add, Edit, Delete and Import commands, never by
    // editing in place.
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setUniformItemSizes(true);
    Check1 = new QCheckBox(QStringLiteral("Append to existing"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(tw.rect(210, 3540, 2385, 195));

    Command1 = button(this, "Command1", QStringLiteral("Add"), QStringLiteral("Add name entered to list"),
                      tw.rect(3120, 270, 1365, 345));
    Command6 = button(this, "Command6", QStringLiteral("Import from File"),
                      QStringLiteral("Import names from a text file containg a list of names"),
                      tw.rect(3120, 1020, 1365, 405));
    Command7 = button(this, "Command7", QStringLiteral("Save to File"),
                      QStringLiteral("Save names to text file for later use"), tw.rect(3120, 1470, 1365, 405));
    Command3 = button(this, "Command3", QStringLiteral("Edit Selected"), QStringLiteral("Edit selected name"),
                      tw.rect(3120, 1920, 1365, 405));
    Command4 = button(this, "Command4", QStringLiteral("Delete Selected"), QStringLiteral("Delete selected name"),
                      tw.rect(3120, 2370, 1365, 405));
    Command2 = button(this, "Command2", QStringLiteral("Cancel"), QString(), tw.rect(3120, 2940, 1365, 375));
    Command5 = button(this, "Command5", QStringLiteral("OK"),
                      QStringLiteral("Close and enter all names into giver and recipient pools"),
                      tw.rect(3120, 3360, 1365, 435));
    // Being the default, OK would take Enter from anywhere, except in the name box, where
    // eventFilter claims it first.
    Command5->setDefault(true);

    // Tab goes from the name box to the list, then to Import, Add and OK, and only after those to
    // the rarer commands.
    setTabOrder(Text1, List1);
    setTabOrder(List1, Command6);
    setTabOrder(Command6, Command1);
    setTabOrder(Command1, Command5);
    setTabOrder(Command5, Check1);
    setTabOrder(Check1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, Command7);

    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form3::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form3::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form3::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Form3::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form3::Command7_Click);

    // The buttons follow every change of the name box, the list and its selection.
    connect(Text1, &QLineEdit::textChanged, this, &Form3::updateButtons);
    connect(m_names, &QAbstractItemModel::rowsInserted, this, &Form3::updateButtons);
    connect(m_names, &QAbstractItemModel::rowsRemoved, this, &Form3::updateButtons);
    connect(m_names, &QAbstractItemModel::modelReset, this, &Form3::updateButtons);
    // The list's selection model is the one setModel made above; connecting before setModel would
    // have tied updateButtons to a selection model the view replaced.
    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Form3::updateButtons);
    Text1->installEventFilter(this);

    FocusMark::attachAll(this);
    Form_Load();
    updateButtons();
    Text1->setFocus();
}

Form3::~Form3() = default;

QStringList Form3::names() const
{
    return m_names->stringList();
}

// setStringList resets the model: modelReset runs updateButtons, and the reset drops any
// selection.
void Form3::appendNames(const QStringList& names)
{
    QStringList list = m_names->stringList();
    list.append(names);
    m_names->setStringList(list);
}

// Appending needs names already in the giver pool; with none, Command5_Click replaces whatever the
// box says, so the box stays disabled.
void Form3::Form_Load()
{
    Settings.Company(QStringLiteral("Quillmere"));
    Settings.AppName(QStringLiteral("Tinselpick"));
    Check1->setEnabled(!m_owner->session().givers().isEmpty());
}

// Add needs text in the box, Edit and Delete need a selected row, and OK and Save need at least
// one name in the list.
void Form3::updateButtons()
{
    const bool hasNames = m_names->rowCount() > 0;
    const bool hasSelection = selectedIndex() >= 0;
    Command1->setEnabled(!Text1->text().isEmpty());
    Command3->setEnabled(hasSelection);
    Command4->setEnabled(hasSelection);
    Command5->setEnabled(hasNames);
    Command7->setEnabled(hasNames);
}

// Gives -1 when nothing is selected; under single selection there is at most one row to take.
int Form3::selectedIndex() const
{
    const QModelIndexList rows = List1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// An index with no row, such as one past the end after the last name is deleted, clears the
// selection instead of selecting.
void Form3::selectIndex(int index)
{
    const QModelIndex item = m_names->index(index, 0);
    if (item.isValid())
        List1->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    else
        List1->selectionModel()->clear();
}

void Form3::alert(const QString& text)
{
    Desktop::current().message(this, {QStringLiteral("Alert"), text, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
}

// Enter is swallowed even when the name box is empty, so it never falls through to OK.
bool Form3::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the name box adds the name; it never reaches the default button, so a half-typed list is not
    // entered into the pools by accident.
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!Text1->text().isEmpty())
                Command1_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Form3::Command1_Click()
{
    const QString name = Text1->text();
    // The comparison is exact and case-sensitive: "Ann" and "ann" both go in.
    if (m_names->stringList().contains(name)) {
        Desktop::current().message(this,
                                   {QStringLiteral("Duplicate Entry"),
                                    QStringLiteral("That name is already in the list. Please enter a different name."),
                                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        Text1->selectAll();
        Text1->setFocus();
        return;
    }
    if (m_names->rowCount() >= Session::MaxNames) {
        alert(QStringLiteral("The list is full: it can hold at most %1 names.").arg(Session::MaxNames));
        Text1->selectAll();
        Text1->setFocus();
        return;
    }
    const int row = m_names->rowCount();
    // rowsInserted fires before the name is set; updateButtons only counts rows, so the empty row
    // in between does no harm.
    m_names->insertRows(row, 1);
    m_names->setData(m_names->index(row, 0), name);
    Text1->clear();
    Text1->setFocus();
}

void Form3::Command3_Click()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    const QString name = m_names->index(index, 0).data().toString();
    const QString edited = Desktop::current().inputBox(this, QStringLiteral("Make changes to the name below."),
                                                       QStringLiteral("Edit Name"), name);
    // An empty answer, whether cancelled or cleared, leaves the name as it was; the same row is
    // then selected again.
    if (!edited.isEmpty())
        m_names->setData(m_names->index(index, 0), edited);
    selectIndex(index);
}

void Form3::Command4_Click()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    const QString name = m_names->index(index, 0).data().toString();
    const auto answer = Desktop::current().message(
        this, {QStringLiteral("Please Confirm"),
               QStringLiteral("Are you sure you wish to delete \"") + name + QStringLiteral("\" from the list?"),
               Desktop::Icon::None, Desktop::Buttons::YesNo});
    if (answer != Desktop::Answer::Yes)
        return;
    // For example, deleting row 2 of 5 selects the old row 3, now row 2; deleting row 4 of 5
    // selects nothing.
    m_names->removeRows(index, 1);
    // The name that followed moves into the deleted one's place; after the last name nothing is selected.
    selectIndex(index);
}

void Form3::Command5_Click()
{
    if (m_names->rowCount() == 0)
        return;
    Session& session = m_owner->session();
    const QStringList list = m_names->stringList();
    // Replacing happens only when the pools already hold givers and the append box is unchecked;
    // with empty pools the list is simply entered.
    const bool replaces = !session.givers().isEmpty() && !Check1->isChecked();
    const qsizetype keptGivers = replaces ? 0 : session.givers().size();
    const qsizetype keptRecipients = replaces ? 0 : session.recipients().size();
    // The larger pool bounds the sum, as the names go into both pools: appending 10 names to 30
    // givers and 28 recipients checks 30 + 10 = 40 against MaxNames; when replacing, only the
    // list's own size counts.
    if (std::max(keptGivers, keptRecipients) + list.size() > Session::MaxNames) {
        alert(QStringLiteral("The giver and recipient pools can hold at most %1 names, and these names would take "
                             "them past that. Remove some names from the list or from the pools, then try again.")
                  .arg(Session::MaxNames));
        return;
    }
    // The size check comes before this question, so the organiser is never asked to confirm a
    // replacement that would then be refused.
    if (replaces) {
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Please Confirm"),
                   QStringLiteral("This will overwrite any names you currently have in the giver and recipient "
                                  "pools. If you wish to append to the names, click \"Cancel\" then check the "
                                  "\"Append to existing\" check box. Click \"OK\" to continue."),
                   Desktop::Icon::Exclamation, Desktop::Buttons::OkCancel});
        if (answer != Desktop::Answer::Ok)
            return;
    }
    // Emptying the pools and entering the names both happen while this command object is alive.
    const Session::Command command(session);
    if (replaces)
        session.emptyPools();
    session.enterNames(list);
    accept();
}

void Form3::Command2_Click()
{
    reject();
}

namespace
{

const QString NameListFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
// Far more than any list of 32,767 names needs; a larger file is not a name list, and is not read into memory.
constexpr qint64 MaxNameListBytes = 64 * 1024 * 1024;
// How many repeated names an import reports one by one before it sums up the rest in one message.
constexpr qsizetype DuplicatesShownOneByOne = 5;

} // namespace

void Form3::Command6_Click()
{
    if (m_names->rowCount() > 0) {
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Please Confirm"),
                   QStringLiteral("This will overwrite any names you currently have in the list."),
                   Desktop::Icon::Exclamation, Desktop::Buttons::OkCancel});
        if (answer != Desktop::Answer::Ok)
            return;
    }
    // The folder is only remembered after a file is picked; cancelling the dialog leaves the
    // setting and the list as they were.
    const QString path = ShowOpenDialog(
        this, NameListFilter, QStringLiteral("Select file to import..."),
        Settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), programFolder()));
    if (path.isEmpty())
        return;
    Settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);

    // The whole file is read and checked before the list changes, so a file that cannot be read changes nothing.
    QString reason;
    const std::optional<QByteArray> bytes = readWholeFile(path, MaxNameListBytes, &reason);
    if (!bytes) {
        showReadError(this, path, reason, QStringLiteral("The list of names has not been changed."));
        return;
    }
    // The reading refuses a file as a whole, or gives the names with repeats and names over the
    // limit already removed, counted in duplicates and leftOut.
    const NameListReading reading = readNameList(*bytes, Session::MaxNames, Session::MaxNameLength);
    if (!reading.refusal.isEmpty()) {
        showReadError(this, path, reading.refusal, QStringLiteral("The list of names has not been changed."));
        return;
    }
    m_names->setStringList(reading.names);
    // One box per duplicate for the first few; a file full of repeats then gets one box in all, not thousands.
    const qsizetype shown =
        reading.duplicates.size() <= DuplicatesShownOneByOne + 1 ? reading.duplicates.size() : DuplicatesShownOneByOne;
    for (const QString& duplicate : reading.duplicates.first(shown)) {
        Desktop::current().message(
            this, {QStringLiteral("Duplicate Entry"),
                   QLatin1Char('"') + duplicate + QStringLiteral("\" is already in the list. Skipping."),
                   Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
    }
    if (const qsizetype more = reading.duplicates.size() - shown; more > 0) {
        Desktop::current().message(
            this, {QStringLiteral("Duplicate Entry"),
                   QStringLiteral("%1 more lines repeat names already in the list. Skipping them.").arg(more),
                   Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
    }
    // leftOut counts names past MaxNames; they are dropped and the list keeps the first MaxNames.
    if (reading.leftOut > 0) {
        alert(reading.leftOut == 1
                  ? QStringLiteral("The list can hold at most %1 names: 1 more name in the file was left out.")
                        .arg(Session::MaxNames)
                  : QStringLiteral("The list can hold at most %1 names: %2 more names in the file were left out.")
                        .arg(Session::MaxNames)
                        .arg(reading.leftOut));
    }
}

// Reached only with at least one name, as updateButtons disables Save on an empty list; the whole
// list is written out in its present order.
void Form3::Command7_Click()
{
    const QString path = ShowSaveDialog(
        this, NameListFilter, QStringLiteral("Select file name..."),
        Settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), programFolder()));
    if (path.isEmpty())
        return;
    Settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);

    QString reason;
    // The file is written in one piece through saveWholeFile, so a failed save is reported with
    // its reason and no success box follows.
    if (!saveWholeFile(path, writeNameList(m_names->stringList()), &reason, StaleTemporaries::Clear,
                       NewFileAccess::SystemDefault)) {
        showSaveError(this, path, reason);
        return;
    }
    Desktop::current().message(this, {QStringLiteral("File Saved"),
                                      QStringLiteral("Name list was successfully saved to\r\n\r\n\"") +
                                          QDir::toNativeSeparators(path) + QLatin1Char('"'),
                                      Desktop::Icon::Information, Desktop::Buttons::Ok});
}
