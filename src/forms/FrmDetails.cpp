/*
 * Builds the form that edits the details printed on every slip: four one-line boxes and a note
 * box, filled from the details passed in and laid out under a short explanation with OK and
 * Cancel. details() reads back whatever the boxes hold at the moment it is called. OK goes through
 * CmdOK_Click, which keeps the dialog open with the TooLong message unless the note is within
 * NoteLimit and the whole set passes detailsFitOnPaper; only then does it accept. Cancel and the
 * close box reject without any check.
 */
#include "FrmDetails.h"

#include "FocusMark.h"
#include "platform/Desktop.h"
#include "printing/SlipCheck.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Makes one named line box capped at maxLength characters, with a greyed example that shows only
// while the box is empty. The cap is set after the text, so a stored value that is longer is cut
// to fit: a 120-character title comes in as its first 100.
QLineEdit* box(QWidget* parent, const char* name, const QString& text, int maxLength, const QString& example)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setPlaceholderText(example);
    return edit;
}

} // namespace

FrmDetails::FrmDetails(QWidget* owner, const ExchangeDetails& details)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmDetails"));
    setWindowTitle(QStringLiteral("Exchange Details"));

    auto* intro = new QLabel(QStringLiteral("Printed on every slip, under the name each giver has drawn. Leave out "
                                            "what you do not need."),
                             this);
    intro->setObjectName(QStringLiteral("Label1"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    TxtTitle = box(this, "TxtTitle", details.title, 100, QStringLiteral("Office gift exchange 2026"));
    TxtLimit = box(this, "TxtLimit", details.spendingLimit, 40, QStringLiteral("20 euros"));
    TxtDate = box(this, "TxtDate", details.date, 60, QStringLiteral("Friday 18 December, 4 pm"));
    TxtPlace = box(this, "TxtPlace", details.place, 100, QStringLiteral("The meeting room"));
    TxtNote = new QPlainTextEdit(details.note, this);
    TxtNote->setObjectName(QStringLiteral("TxtNote"));
    // Tab moves on to the next control rather than typing a tab into the note.
    TxtNote->setTabChangesFocus(true);
    // Four lines of the current font plus 12 pixels, so a line spacing of 16 gives 76 pixels
    // whatever the screen's font size.
    TxtNote->setFixedHeight(TxtNote->fontMetrics().lineSpacing() * 4 + 12);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Title:"), TxtTitle);
    form->addRow(QStringLiteral("Spending &limit:"), TxtLimit);
    form->addRow(QStringLiteral("&Date:"), TxtDate);
    form->addRow(QStringLiteral("&Place:"), TxtPlace);
    form->addRow(QStringLiteral("&Note:"), TxtNote);
    // The labels name their boxes for a screen reader too.
    for (QWidget* field : std::initializer_list<QWidget*>{TxtTitle, TxtLimit, TxtDate, TxtPlace, TxtNote}) {
        // QFormLayout made a QLabel from each row's text. Its shown name loses the shortcut mark
        // and the closing colon: "Spending &limit:" becomes "Spending limit".
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            field->setAccessibleName(label->text().remove(QLatin1Char('&')).chopped(1));
    }

    auto* buttons = new QDialogButtonBox(this);
    CmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    CmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    // OK goes through CmdOK_Click rather than straight to accept, so that details that do not fit
    // can be refused while the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmDetails::CmdOK_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    TxtTitle->setFocus();
    FocusMark::attachAll(this);
}

ExchangeDetails FrmDetails::details() const
{
    // The values go in the order title, limit, date, place, note, which is the order the brace
    // initialisation of ExchangeDetails takes them in.
    return {TxtTitle->text(), TxtLimit->text(), TxtDate->text(), TxtPlace->text(), TxtNote->toPlainText()};
}

const QString FrmDetails::TooLong = QStringLiteral("These details do not all fit on a slip. Shorten them, or leave out "
                                                   "what the givers do not need.");

void FrmDetails::CmdOK_Click()
{
    const ExchangeDetails typed = details();
    // The note box itself has no length cap, so NoteLimit is kept here. It counts QString units: a
    // 301-unit note is refused before the fit check runs at all.
    if (typed.note.size() > NoteLimit || !detailsFitOnPaper(typed)) {
        Desktop::current().message(
            this, {QStringLiteral("Alert"), TooLong, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        return;
    }
    accept();
}
