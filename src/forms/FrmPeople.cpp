/*
 * Lets the user view and edit an e-mail address and wishes for each participant name, and import
 * or export them as a CSV spreadsheet. ParticipantTableModel holds the working copy: the names in
 * order and a ParticipantDetails looked up by name. The table shows that copy, and the boxes below
 * it write into the current row. The m_loading flag tells the boxes being filled by showChosen
 * apart from the user typing, so loading a row writes nothing back. An import can add names, which
 * are collected in m_added, and replaces the details; OK accepts only when no row holds a
 * malformed address.
 */
#include "FrmPeople.h"

#include "FocusMark.h"
#include "Form2.h"
#include "ParticipantImport.h"
#include "files/EmailAddress.h"
#include "files/Module2.h"
#include "files/ParticipantCsv.h"
#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The table's rows: the names, each once, and the details being edited.
class ParticipantTableModel : public QAbstractTableModel
{
public:
    // Names and details are taken by value and moved in, so edits in the dialog change only this
    // copy, which details() hands out.
    ParticipantTableModel(QStringList names, ParticipantDetails details, QObject* parent)
        : QAbstractTableModel(parent), m_names(std::move(names)), m_details(std::move(details))
    {
    }

    // The table is flat: a valid parent has no children. Rows follow the order of m_names.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows past the end of the names give no data.
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        const QString& name = m_names.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            switch (index.column()) {
            case 0:
                return name;
            case 1:
                // The stored address is shown as typed, even when it is malformed; the foreground
                // role below marks that case in red.
                return m_details.emailOf(name);
            // The wishes column, and any other column, ends up here. Example: stored wishes
            // "books\nno chocolate" display as "books / no chocolate".
            default:
                // One line a row: the lines of the wishes follow one another.
                return m_details.wishesOf(name).replace(u'\n', QStringLiteral(" / "));
            }
        }
        // Only an address that is present and fails the check is shown in red; an empty address
        // keeps the normal colour.
        if (role == Qt::ForegroundRole && index.column() == 1 && !addressProblem(index.row()).isEmpty())
            return QColor(Qt::red);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // One title per column, in column order.
        static const char* const titles[] = {"Name", "E-mail", "Wishes"};
        return QString::fromLatin1(titles[section]);
    }

    const QStringList& names() const { return m_names; }
    const ParticipantDetails& details() const { return m_details; }

    // Only columns 1 and 2 are reported as changed, because this call never changes the name in
    // column 0.
    void setDetail(int row, const ParticipantDetails::Detail& detail)
    {
        m_details.set(m_names.at(row), detail);
        emit dataChanged(index(row, 1), index(row, 2));
    }

    // Appends the new names after the existing ones and swaps in the whole details object. The
    // reset tells views that every row may have changed, and FrmPeople refills its boxes when it
    // hears modelReset.
    void replace(const QStringList& added, const ParticipantDetails& details)
    {
        beginResetModel();
        m_names += added;
        m_details = details;
        endResetModel();
    }

    // Why the address of the name at `row` is not one, or empty when it is or there is none.
    QString addressProblem(int row) const
    {
        const QString email = m_details.emailOf(m_names.at(row));
        // An empty address counts as no address rather than as a problem, so only an address that
        // is present gets checked.
        return email.isEmpty() ? QString() : emailAddressProblem(email);
    }

private:
    QStringList m_names;
    ParticipantDetails m_details;
};

namespace
{

const QString SpreadsheetFilter =
    QStringLiteral("Spreadsheet Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
// Far more than 32,767 rows of names, addresses and wishes take; a larger file is not read into memory.
constexpr qint64 MaxSpreadsheetBytes = 128 * 1024 * 1024;
// An address box takes more than any address can be, so that a long paste is shown and refused, not cut.
constexpr int AddressBoxLength = 1000;

// Buttons are not auto-default, so a focused button does not become the default. Enter in the
// address box therefore goes only to CmdOK, which is made default below.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The model is parented to the dialog, so Qt deletes it together with the dialog.
FrmPeople::FrmPeople(Form2* owner, const QStringList& names, const ParticipantDetails& details)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_owner(owner), m_model(new ParticipantTableModel(names, details, this))
{
    setObjectName(QStringLiteral("FrmPeople"));
    setWindowTitle(QStringLiteral("Participants"));

    Table1 = new QTableView(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setAccessibleName(QStringLiteral("Participants"));
    Table1->setModel(m_model);
    Table1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table1->setSelectionMode(QAbstractItemView::SingleSelection);
    Table1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table1->setTabKeyNavigation(false);
    Table1->setWordWrap(false);
    Table1->verticalHeader()->hide();
    // Each row is one line of text plus a little padding, which matches the single-line display of
    // wishes.
    Table1->verticalHeader()->setDefaultSectionSize(Table1->fontMetrics().height() + 6);
    Table1->horizontalHeader()->setStretchLastSection(true);
    Table1->setColumnWidth(0, 160);
    Table1->setColumnWidth(1, 200);

    Label1 = new QLabel(QStringLiteral("&E-mail:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(AddressBoxLength);
    Label1->setBuddy(Text1);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("&Wishes:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setTabChangesFocus(true);
    Text2->setPlaceholderText(QStringLiteral("books, no chocolate"));
    // The wishes box is fixed at four lines of text plus margins.
    Text2->setFixedHeight(Text2->fontMetrics().lineSpacing() * 4 + 12);
    Label2->setBuddy(Text2);

    Command1 = button(this, "Command1", QStringLiteral("&Import..."));
    // Both the tooltip and Command1_Click check participantCsvReadable, so the button stays
    // clickable and explains itself when reading spreadsheets is not available.
    Command1->setToolTip(participantCsvReadable()
                             ? QStringLiteral("Read names, addresses and wishes from a spreadsheet file (CSV)")
                             : QStringLiteral("Not available in this build: it cannot read spreadsheet files"));
    Command2 = button(this, "Command2", QStringLiteral("E&xport..."));
    Command2->setToolTip(QStringLiteral("Write the names, addresses and wishes to a spreadsheet file (CSV)"));
    CmdOK = button(this, "CmdOK", QStringLiteral("OK"));
    CmdOK->setDefault(true);
    CmdCancel = button(this, "CmdCancel", QStringLiteral("Cancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Label3, 1, 1);
    fields->addWidget(Label2, 2, 0, Qt::AlignTop);
    fields->addWidget(Text2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table1, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(620, 480);

    // Tab goes from the table to the address box, then the wishes box, then the buttons from left
    // to right.
    setTabOrder(Table1, Text1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, CmdOK);
    setTabOrder(CmdOK, CmdCancel);

    connect(Command1, &QPushButton::clicked, this, &FrmPeople::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmPeople::Command2_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmPeople::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both a new current row and a model reset refill the boxes through showChosen.
    connect(Table1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FrmPeople::showChosen);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FrmPeople::showChosen);
    connect(Text1, &QLineEdit::textEdited, this, &FrmPeople::emailEdited);
    connect(Text2, &QPlainTextEdit::textChanged, this, &FrmPeople::wishesEdited);

    FocusMark::attachAll(this);
    // Making the first row current already triggers showChosen through currentRowChanged. It is
    // called again here so that an empty table still leaves the boxes cleared and disabled.
    if (m_model->rowCount() > 0)
        Table1->setCurrentIndex(m_model->index(0, 0));
    showChosen();
    Table1->setFocus();
}

FrmPeople::~FrmPeople() = default;

const ParticipantDetails& FrmPeople::details() const
{
    return m_model->details();
}

int FrmPeople::chosenRow() const
{
    const QModelIndex current = Table1->currentIndex();
    // -1 means there is no current row. Every caller checks for row >= 0 before indexing names.
    return current.isValid() ? current.row() : -1;
}

void FrmPeople::showChosen()
{
    const int row = chosenRow();
    const ParticipantDetails::Detail detail =
        row >= 0 ? m_model->details().of(m_model->names().at(row)) : ParticipantDetails::Detail{};
    // setPlainText emits textChanged, which would reach wishesEdited and write the same text back
    // into the model. setText does not emit textEdited, but the flag covers both boxes.
    m_loading = true;
    Text1->setText(detail.email);
    Text2->setPlainText(detail.wishes);
    m_loading = false;
    // With no current row, the boxes and their labels are disabled, so nothing can be typed when
    // there is no row to store it in.
    Text1->setEnabled(row >= 0);
    Text2->setEnabled(row >= 0);
    Label1->setEnabled(row >= 0);
    Label2->setEnabled(row >= 0);
    showAddressCheck(detail.email);
}

void FrmPeople::showAddressCheck(const QString& address)
{
    const QString problem = address.isEmpty() ? QString() : emailAddressProblem(address);
    // The label is hidden when there is no problem, so it takes up no space.
    Label3->setText(problem.isEmpty() ? QString() : QStringLiteral("Not one e-mail address: ") + problem);
    Label3->setVisible(!problem.isEmpty());
}

void FrmPeople::emailEdited(const QString& text)
{
    const int row = chosenRow();
    if (m_loading || row < 0)
        return;
    // Reads the stored detail, changes only the address and stores it back, so the wishes are
    // kept. setDetail then repaints columns 1 and 2, including the red mark.
    ParticipantDetails::Detail detail = m_model->details().of(m_model->names().at(row));
    detail.email = text;
    m_model->setDetail(row, detail);
    showAddressCheck(text);
}

void FrmPeople::wishesEdited()
{
    const int row = chosenRow();
    if (m_loading || row < 0)
        return;
    QString wishes = Text2->toPlainText();
    // Example: with a limit of N characters, pasting N+10 characters keeps the first N. The box is
    // refilled under m_loading so the refill does not come back into this method, and the cursor
    // is placed at the end.
    if (wishes.size() > ParticipantDetails::MaxWishesLength) {
        // Like any box with a limit, it takes no more than it holds.
        wishes.truncate(ParticipantDetails::MaxWishesLength);
        m_loading = true;
        Text2->setPlainText(wishes);
        Text2->moveCursor(QTextCursor::End);
        m_loading = false;
    }
    ParticipantDetails::Detail detail = m_model->details().of(m_model->names().at(row));
    detail.wishes = wishes;
    m_model->setDetail(row, detail);
}

// Finds the first row whose address fails the check and makes it current, which refills the boxes
// through showChosen. It then explains the problem and selects the address ready for correction.
// The dialog accepts only when no row fails.
void FrmPeople::CmdOK_Click()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString problem = m_model->addressProblem(row);
        if (problem.isEmpty())
            continue;
        Table1->setCurrentIndex(m_model->index(row, 1));
        alert(QStringLiteral("The address entered for %1 is not one e-mail address. %2 Correct it or remove it, "
                             "then click OK again.")
                  .arg(m_model->names().at(row), problem));
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    accept();
}

QString FrmPeople::lastUsedFolder() const
{
    // Falls back to the program folder when no folder has been saved under "Options".
    return m_owner->Settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), programFolder());
}

void FrmPeople::rememberFolder(const QString& path)
{
    m_owner->Settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);
}

void FrmPeople::alert(const QString& text)
{
    Desktop::current().message(this, {QStringLiteral("Alert"), text, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
}

// The import runs in steps, and each can stop with a message before anything changes: choose a
// file, read at most MaxSpreadsheetBytes, parse it within the name and wishes limits, then merge
// it with importParticipants. The model and m_added change only after all of these pass.
void FrmPeople::Command1_Click()
{
    if (!participantCsvReadable()) {
        alert(QStringLiteral("Importing spreadsheet files is not available in this build of Tinselpick. Enter the "
                             "addresses and wishes in the table instead."));
        return;
    }
    const QString path =
        ShowOpenDialog(this, SpreadsheetFilter, QStringLiteral("Select file to import..."), lastUsedFolder());
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if reading it then fails.
    rememberFolder(path);
    const QString unchanged = QStringLiteral("The participants and their details have not been changed.");
    QString reason;
    const std::optional<QByteArray> bytes = readWholeFile(path, MaxSpreadsheetBytes, &reason);
    if (!bytes) {
        showReadError(this, path, reason, unchanged);
        return;
    }
    const ParticipantCsvReading reading =
        readParticipantCsv(*bytes, Session::MaxNameLength, ParticipantDetails::MaxWishesLength);
    if (!reading.refusal.isEmpty()) {
        showReadError(this, path, reading.refusal, unchanged);
        return;
    }
    const Session& session = m_owner->session();
    // The larger pool plus the names added by earlier imports in this dialog. Example: 12 givers,
    // 10 recipients and 3 names added before give 15.
    const qsizetype poolSize = std::max(session.givers().size(), session.recipients().size()) + m_added.size();
    // Taken before the merge, because the model's details are replaced below.
    const bool hadDetails = !m_model->details().isEmpty();
    const ParticipantImport import = importParticipants(m_model->names(), poolSize, m_model->details(), reading);
    if (!import.refusal.isEmpty()) {
        alert(import.refusal);
        return;
    }
    // m_added collects new names across imports, so a second import counts them in poolSize.
    m_added += import.added;
    m_model->replace(import.added, import.details);
    // Details that came whole from the file are kept there; only a file merged into details entered before is not.
    if (!hadDetails)
        m_owner->detailsKeptInFile(import.details);
    // If the view still has a current row, or the table is empty, the boxes are refilled now.
    // Otherwise the first row is made current, which refills them through currentRowChanged.
    if (Table1->currentIndex().isValid() || m_model->rowCount() == 0)
        showChosen();
    else
        Table1->setCurrentIndex(m_model->index(0, 0));

    // Example: 5 rows read, 2 new names and 2 repeated rows give "5 rows were read; 2 names are
    // new and go into the pools when you click OK. 2 rows repeated a name read before; their
    // details were added to it." trimmed() then drops the trailing space.
    QString summary = reading.rows.size() == 1 ? QStringLiteral("1 row was read")
                                               : QStringLiteral("%1 rows were read").arg(reading.rows.size());
    summary +=
        import.added.isEmpty() ? QStringLiteral(". ")
        : import.added.size() == 1
            ? QStringLiteral("; 1 name is new and goes into the pools when you click OK. ")
            : QStringLiteral("; %1 names are new and go into the pools when you click OK. ").arg(import.added.size());
    if (import.repeatedRows > 0)
        summary += QStringLiteral("%1 rows repeated a name read before; their details were added to it. ")
                       .arg(import.repeatedRows);
    if (!reading.hasEmail)
        summary += QStringLiteral("The file has no \"E-mail\" column; addresses were left as they were. ");
    if (!reading.hasWishes)
        summary += QStringLiteral("The file has no \"Wishes\" column; wishes were left as they were. ");
    Desktop::current().message(
        this, {QStringLiteral("Import"), summary.trimmed(), Desktop::Icon::Information, Desktop::Buttons::Ok});
}

// Writes every name in table order with its address and wishes, including names that have no
// details. Only after a successful save does it tell the owner that these details are now kept in
// that file.
void FrmPeople::Command2_Click()
{
    const QString path = ShowSaveDialog(this, SpreadsheetFilter, QStringLiteral("Select file name..."),
                                        lastUsedFolder(), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    QList<ParticipantRow> rows;
    rows.reserve(m_model->rowCount());
    for (const QString& name : m_model->names()) {
        const ParticipantDetails::Detail detail = m_model->details().of(name);
        rows.append({name, detail.email, detail.wishes});
    }
    QString reason;
    // On failure, saveWholeFile fills reason, and showSaveError shows it with the path; the owner
    // is not told anything.
    if (!saveWholeFile(path, writeParticipantCsv(rows), &reason, StaleTemporaries::Clear,
                       NewFileAccess::SystemDefault)) {
        showSaveError(this, path, reason);
        return;
    }
    m_owner->detailsKeptInFile(m_model->details());
    Desktop::current().message(this, {QStringLiteral("File Saved"),
                                      QStringLiteral("Participants' details were successfully saved to\r\n\r\n\"") +
                                          QDir::toNativeSeparators(path) + QLatin1Char('"'),
                                      Desktop::Icon::Information, Desktop::Buttons::Ok});
}
