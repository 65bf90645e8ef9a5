#include "FrmExcl.h"

#include "Form2.h"
#include "output/Module2.h"
#include "output/PairFile.h"
#include "output/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const QString TextFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    result->setAutoDefault(false);
    return result;
}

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
    m_inPlay = QSet<QString>(namesInPlay.begin(), namesInPlay.end());

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Exclusions"));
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
    if (Combo2->count() > 1)
        Combo2->setCurrentIndex(1);
    Command1 = button(this, "Command1", QStringLiteral("Add &pair"));

    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setAccessibleName(QStringLiteral("Household members"));
    List2->setSelectionMode(QAbstractItemView::MultiSelection);
    List2->setUniformItemSizes(true);
    List2->addItems(namesInPlay);
    Command2 = button(this, "Command2", QStringLiteral("Add &household"));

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
    pairRow->addWidget(Command1, 2, 1, Qt::AlignRight);
    pairRow->addWidget(label(QStringLiteral("Household (choose two or more, &members never draw one another):"), List2),
                       3, 0, 1, 2);
    pairRow->addWidget(List2, 4, 0, 1, 2);
    pairRow->addWidget(Command2, 5, 1, Qt::AlignRight);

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
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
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
    connect(List1, &QListWidget::itemSelectionChanged, this, &FrmExcl::updateButtons);
    connect(List2, &QListWidget::itemSelectionChanged, this, &FrmExcl::updateButtons);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &FrmExcl::updateButtons);
    connect(Combo2, &QComboBox::currentIndexChanged, this, &FrmExcl::updateButtons);
    refresh();
}

void FrmExcl::refresh()
{
    List1->clear();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (const Exclusions::Entry& entry : m_exclusions.entries()) {
        // List items are plain text, so a name shows exactly as typed.
        auto* item = new QListWidgetItem(Exclusions::describe(entry), List1);
        const bool known = std::all_of(entry.names.begin(), entry.names.end(),
                                       [this](const QString& name) { return m_inPlay.contains(name); });
        if (!known) {
            item->setForeground(grey);
            item->setToolTip(QStringLiteral("Not everybody named here takes part in this exchange; kept for later."));
        }
    }
    updateButtons();
}

void FrmExcl::updateButtons()
{
    Command1->setEnabled(Combo1->currentIndex() >= 0 && Combo1->currentText() != Combo2->currentText());
    Command2->setEnabled(List2->selectedItems().size() >= 2);
    Command3->setEnabled(!List1->selectedItems().isEmpty());
    Command5->setEnabled(!m_exclusions.isEmpty());
}

void FrmExcl::Command1_Click()
{
    if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0)
        return;
    if (m_exclusions.addPair(Combo1->currentText(), Combo2->currentText())) {
        refresh();
        List1->setCurrentRow(List1->count() - 1);
    }
}

void FrmExcl::Command2_Click()
{
    QStringList members;
    for (int row = 0; row < List2->count(); ++row) {
        if (List2->item(row)->isSelected())
            members.append(List2->item(row)->text());
    }
    if (m_exclusions.addHousehold(members)) {
        List2->clearSelection();
        refresh();
        List1->setCurrentRow(List1->count() - 1);
    }
}

void FrmExcl::Command3_Click()
{
    QList<int> rows;
    for (const QModelIndex& index : List1->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_exclusions.removeAt(row);
    refresh();
}

void FrmExcl::addPairs(const QList<ResultPair>& pairs)
{
    for (const ResultPair& pair : pairs)
        m_exclusions.addPair(pair.giver, pair.recipient);
    refresh();
}

QString FrmExcl::lastUsedFolder() const
{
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
    if (path.isEmpty())
        return std::nullopt;
    rememberFolder(path);
    QString reason;
    std::optional<QByteArray> bytes = readWholeFile(path, MaxPairFileSize, &reason);
    if (!bytes)
        showReadError(this, path, reason, QStringLiteral("The exclusions are left as they were."));
    m_chosenPath = path;
    return bytes;
}

void FrmExcl::Command4_Click()
{
    const std::optional<QByteArray> bytes = readChosenFile(QStringLiteral("Select results file..."));
    if (!bytes)
        return;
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
    if (!saveWholeFile(path, pairListText(m_exclusions.pairs()), &reason))
        showSaveError(this, path, reason);
}

void FrmExcl::Command6_Click()
{
    const std::optional<QByteArray> bytes = readChosenFile(QStringLiteral("Select file to load..."));
    if (!bytes)
        return;
    m_exclusions = {};
    addPairs(pairsFromListText(*bytes).pairs);
}
