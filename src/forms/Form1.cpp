#include "Form1.h"

#include "AnimationFrames.h"
#include "Form2.h"
#include "LinkLabel.h"
#include "Twips.h"
#include "assets/Assets.h"
#include "platform/Desktop.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace
{

const QString PickCaption = QStringLiteral("Pick");

// The animation's last picture and the picture it settles on.
constexpr int LastFrame = 10;
constexpr int NoteFrame = 5;

QLabel* textLabel(QWidget* parent, const char* name, const QRect& geometry, double pointSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font(Form1::scriptFamily());
    font.setPointSizeF(pointSize);
    label->setFont(font);
    return label;
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Long names shrink until they fit on one line of their label, down to a size that is still readable.
void fitOnOneLine(QLabel* label, double pointSize)
{
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    const double room = label->width() - 4;
    while (font.pointSizeF() > 9 && QFontMetricsF(font).horizontalAdvance(label->text()) > room)
        font.setPointSizeF(font.pointSizeF() - 0.75);
    label->setFont(font);
}

constexpr double GiverPointSize = 24;
constexpr double NamePointSize = 20.25;

} // namespace

QString Form1::scriptFamily()
{
    static const QString family = [] {
        loadAssets();
        const QString preferred = QStringLiteral("Cataneo BT");
        if (QFontDatabase::hasFamily(preferred))
            return preferred;
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DancingScript-Regular.otf"));
        return QFontDatabase::applicationFontFamilies(id).value(0, QStringLiteral("serif"));
    }();
    return family;
}

Form1::Form1(Form2* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_owner(owner), ImageList1(new AnimationFrames(this)), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pick a Name!"));
    const Twips tw;
    setFixedSize(tw.size(4665, 6405));

    Label2 = textLabel(this, "Label2", tw.rect(60, 120, 4545, 735), GiverPointSize);
    setTextColour(Label2, QColor(255, 0, 0));
    Label3 = textLabel(this, "Label3", tw.rect(1155, 870, 2355, 1365), 15.75);
    Label3->setWordWrap(true);
    Label3->setText(QStringLiteral("is now picking a name from the hat."));
    Label1 = textLabel(this, "Label1", tw.rect(1050, 4440, 2565, 645), NamePointSize);
    Label1->setAlignment(Qt::AlignCenter);
    setTextColour(Label1, QColor(255, 224, 192));
    Label1->hide();

    Command2 = new QPushButton(PickCaption, this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(tw.rect(1785, 5400, 1095, 555));
    Command2->setToolTip(QStringLiteral("Click to pick a name from the hat"));
    Command2->setDefault(true);
    Command2->setFocus();

    Label4 = new LinkLabel(QStringLiteral("Cancel"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(tw.rect(3750, 6120, 855, 225));

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));

    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Label4, &LinkLabel::clicked, this, &Form1::Label4_Click);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);

    showFrame(1);
}

Form1::~Form1() = default;

void Form1::setGiver(const QString& name)
{
    Label2->setText(name);
    fitOnOneLine(Label2, GiverPointSize);
}

void Form1::showFrame(int frame)
{
    m_frame = frame;
    update();
}

void Form1::Command2_Click()
{
    if (Command2->text() != PickCaption) {
        accept();
        return;
    }
    showFrame(1);
    FrameCount = 1;
    if (!m_owner->pick()) {
        // The organiser chose not to make a pick that would leave the others without a complete draw.
        if (m_owner->pickDeclined()) {
            reject();
            return;
        }
        const QString giver = Label2->text();
        Desktop::current().message(
            this, {QStringLiteral("Alert"),
                   QStringLiteral("Nobody left in the hat can be drawn by %1. Return some results to the pools to "
                                  "let %1 pick again.")
                       .arg(giver),
                   Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        reject();
        return;
    }
    Timer1->start();
    Label1->setText(m_owner->picked);
    fitOnOneLine(Label1, NamePointSize);
    Label4->hide();
    Command2->setText(QStringLiteral("Done"));
    Label1->hide();
}

void Form1::Label4_Click()
{
    reject();
}

void Form1::Timer1_Timer()
{
    ++FrameCount;
    if (FrameCount <= LastFrame)
        showFrame(FrameCount);
    if (FrameCount == NoteFrame) {
        Label3->setText(QStringLiteral("has picked..."));
        Label1->show();
    }
    switch (FrameCount) {
    case 7:
        setTextColour(Label1, QColor(255, 192, 192));
        break;
    case 8:
        setTextColour(Label1, QColor(255, 128, 128));
        break;
    case 9:
        setTextColour(Label1, QColor(255, 0, 0));
        break;
    case 10:
        setTextColour(Label1, QColor(192, 0, 0));
        break;
    default:
        break;
    }
    if (FrameCount == LastFrame + 1) {
        showFrame(NoteFrame);
        Timer1->stop();
        FrameCount = 1;
    }
}

void Form1::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pictures are one pixel taller than the window; the bottom row is plain background.
    ImageList1->paint(m_frame, painter, QRectF(0, 0, 311, 428));
}

void Form1::done(int result)
{
    // No tick may reach a dialog that has been closed.
    Timer1->stop();
    QDialog::done(result);
}
