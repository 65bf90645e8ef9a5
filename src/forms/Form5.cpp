#include "Form5.h"

#include "ActivateOnShow.h"
#include "FocusMark.h"
#include "OneLineValidator.h"
#include "Twips.h"
#include "shell/MailLink.h"
#include "shell/Maker.h"
#include "shell/Module1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString Form5::Subject = QStringLiteral("Check out this cool, free holiday program!");

QString Form5::body()
{
    return QStringLiteral("Hi. Thought you might be interested in Tinselpick, a cool, free holiday gift exchange "
                          "management program. Get more details here: ") +
           Maker::productPage() + QLatin1Char('.');
}

Form5::Form5(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    activateOnShow(this);
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Tell your friends about Tinselpick"));
    const Twips tw = Twips::forFont(font());
    setFixedSize(tw.size(2940, 3090));

    Label2 = new QLabel(QStringLiteral("Your friends' email addresses:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(tw.rect(150, 120, 2535, 255));
    const int tops[] = {420, 810, 1200, 1590, 1980};
    for (int i = 0; i < 5; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setAccessibleName(QStringLiteral("Friend's email address %1").arg(i + 1));
        box->setGeometry(tw.rect(150, tops[i], 2595, 285));
        box->setValidator(new OneLineValidator(box));
        m_text1[i] = box;
    }
    Label2->setBuddy(m_text1[0]);

    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(tw.rect(323, 2520, 1095, 435));
    Command1 = new QPushButton(QStringLiteral("Send"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(tw.rect(1523, 2520, 1095, 435));
    Command1->setDefault(true);

    for (int i = 0; i < 4; ++i)
        setTabOrder(m_text1[i], m_text1[i + 1]);
    setTabOrder(m_text1[4], Command1);
    setTabOrder(Command1, Command2);
    m_text1[0]->setFocus();
    FocusMark::attachAll(this);

    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    // Esc, the close box and Cancel all end in reject(): the window closes and nothing is opened. Being a dialog
    // with an owner, it opens centred on the owner.
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);
}

QString Form5::recommendationLink(const QStringList& boxes)
{
    // A line break inside an address would reach the mail program as the start of a header of its own; the boxes
    // drop them as they are typed or pasted, and so does the link, whatever the boxes were given.
    QStringList addresses;
    for (const QString& box : boxes) {
        const QString address = OneLineValidator::withoutControlCharacters(box);
        if (!address.isEmpty())
            addresses.append(address);
    }
    return mailtoLink(addresses, {{QStringLiteral("subject"), Subject}, {QStringLiteral("body"), body()}});
}

void Form5::Command1_Click()
{
    QStringList boxes;
    for (const QLineEdit* box : m_text1)
        boxes.append(box->text());
    Module1::openMailMessage(this, recommendationLink(boxes));
    accept();
}

void Form5::Command2_Click()
{
    reject();
}
