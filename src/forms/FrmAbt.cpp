#include "FrmAbt.h"

#include "ActivateOnShow.h"
#include "FocusMark.h"
#include "LinkLabel.h"
#include "Twips.h"
#include "assets/Assets.h"
#include "shell/MailLink.h"
#include "shell/Maker.h"
#include "shell/Module1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QUrl>

namespace
{

// Gives a new widget its object name and geometry and hands it back, so creation and placement fit
// in one expression.
template <typename Widget> Widget* placed(Widget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Plain text keeps any markup-like characters literal; long text wraps within the given rectangle.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = placed(new QLabel(text, parent), name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Link labels are centred at the top of their box and underlined so they read as links.
LinkLabel* linkLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = placed(new LinkLabel(text, parent), name, geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

// The logo at its own size, sharp on screens of any pixel density.
QPixmap logo(const QWidget* widget)
{
    // Trace: on a screen with ratio 2 the pixmap holds 328 by 132 pixels, and setting the ratio
    // makes the painter and the label treat it as 164 by 66.
    const QSize size(164, 66);
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so it is cleared to transparent before the logo is
    // drawn on it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/art/logo.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

} // namespace

// Over the main window it is a small tool window. Without one (the start-up screen, shown before the main window)
// it is the program's only window and a dialog of its own, so that it has a task bar button to find it by.
FrmAbt::FrmAbt(QWidget* owner)
    : QDialog(owner, (owner != nullptr ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    activateOnShow(this);
    loadAssets();
    setObjectName(QStringLiteral("FrmAbt"));
    setWindowTitle(QStringLiteral("About..."));
    const Twips tw = Twips::forFont(font());
    // The size is fixed before the centring at the end of the constructor, which relies on rect().
    setFixedSize(tw.size(5535, 3045));

    Frame1 = placed(new QGroupBox(this), "Frame1", tw.rect(90, 60, 5385, 2895));
    Picture1 = placed(new QLabel(Frame1), "Picture1", tw.rect(120, 210, 2520, 1050));
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setPixmap(logo(this));
    Picture1->setAccessibleName(QStringLiteral("Tinselpick"));
    Label7 = textLabel(Frame1, "Label7", QStringLiteral("Version 1.0"), tw.rect(2850, 210, 1365, 195));
    Label2 = textLabel(Frame1, "Label2", QString(), tw.rect(2850, 570, 2265, 375));
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label2->setPalette(red);
    Line1 = placed(new QFrame(Frame1), "Line1", QRect(QPoint(tw(2850), tw(1110)), QPoint(tw(5130), tw(1110) + 1)));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Label3 = textLabel(Frame1, "Label3", QStringLiteral("Find more great software from Quillmere at:"),
                       tw.rect(2940, 1230, 2115, 405));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The link shows only the host part of Maker::WebSite; the tooltip gives the whole address.
    Label6 = linkLabel(Frame1, "Label6", QUrl(Maker::WebSite).host(), tw.rect(2895, 1680, 2205, 255));
    Label6->setToolTip(Maker::WebSite);
    Label5 = linkLabel(Frame1, "Label5", Maker::SupportAddress, tw.rect(2835, 1980, 2325, 225));
    Command3 = placed(new QPushButton(QStringLiteral("OK"), Frame1), "Command3", tw.rect(2835, 2340, 2325, 405));
    Command3->setDefault(true);
    Label1 = textLabel(Frame1, "Label1",
                       QStringLiteral("This program is brought to you completely free. Please send feedback about "
                                      "the program by clicking \"Feedback\" in the \"Help\" menu."),
                       tw.rect(120, 1350, 2535, 1125));
    Check1 = placed(new QCheckBox(QStringLiteral("Show this screen at startup."), Frame1), "Check1",
                    tw.rect(150, 2550, 2445, 195));

    // OK has the focus first, and Tab moves from it to the check box.
    setTabOrder(Command3, Check1);
    Command3->setFocus();
    FocusMark::attachAll(this);

    connect(Command3, &QPushButton::clicked, this, &FrmAbt::Command3_Click);
    connect(Label6, &LinkLabel::clicked, this, &FrmAbt::Label6_Click);
    connect(Label5, &LinkLabel::clicked, this, &FrmAbt::Label5_Click);

    Form_Load();

    // Centres on the owner's screen when there is an owner, else on the dialog's own screen; with
    // no screen found the position is left as it is.
    if (const QScreen* screen = owner != nullptr ? owner->screen() : this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

FrmAbt::~FrmAbt() = default;

bool FrmAbt::showSplash(const QString& stored)
{
    // Trace: "1" and " 1 " show the screen, "0" and "2" do not, and text that is not a whole
    // number, such as "yes", shows it.
    bool isNumber = false;
    const qlonglong value = stored.trimmed().toLongLong(&isNumber);
    return !isNumber || value == 1;
}

void FrmAbt::Form_Load()
{
    // Company and AppName are set first, ahead of the read below and the save in Command3_Click.
    Settings.Company(QStringLiteral("Quillmere"));
    Settings.AppName(QStringLiteral("Tinselpick"));
    // The third argument, "1", is passed as the default, and showSplash reads it as show.
    Check1->setChecked(
        showSplash(Settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Show splash"), QStringLiteral("1"))));
    Label2->setText(QChar(0xa9) + QLatin1Char(' ') + Maker::Copyright);
}

void FrmAbt::Command3_Click()
{
    // Stored as "1" or "0", which showSplash reads back as shown or not shown.
    Settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Show splash"),
                         Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}

void FrmAbt::Label6_Click()
{
    Module1::openWebPage(this, Maker::WebSite);
}

void FrmAbt::Label5_Click()
{
    // The message is addressed to the support address with only a subject set; mailtoLink builds
    // the link.
    Module1::openMailMessage(this,
                             mailtoLink({Maker::SupportAddress},
                                        {{QStringLiteral("subject"), QStringLiteral("Tinselpick Support Request")}}));
}

void FrmAbt::keyPressEvent(QKeyEvent* event)
{
    // Esc is OK here, not Cancel: it keeps the switch as shown. Only the close box leaves without storing it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking OK saves the switch and accepts, the same as pressing the button.
        Command3->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
