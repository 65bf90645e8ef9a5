#include "Form1.h"

#include "ActivateOnShow.h"
#include "AnimationFrames.h"
#include "FocusMark.h"
#include "Form2.h"
#include "LinkLabel.h"
#include "PlainText.h"
#include "Twips.h"
#include "assets/Assets.h"
#include "platform/Desktop.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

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

// Names are shown as large as they fit on one line of their label, shrinking from the label's own size down to a
// size that is still easy to read. A name too wide even then wraps to a second line, and whatever does not fit on
// two lines is cut off with an ellipsis; the tool tip then holds the whole name.
constexpr double ReadablePointSize = 12;
constexpr double PointSizeStep = 0.75;

QString twoLines(const QString& name, const QFont& font, double room)
{
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(room);
    layout.endLayout();
    const int cut = std::max(1, first.textLength());
    // Only blanks went past the edge: they need no second line.
    if (cut >= name.size())
        return name;
    QString firstLine = name.left(cut);
    // The blank the line breaks at would push a centred line off centre.
    while (firstLine.size() > 1 && firstLine.back().isSpace())
        firstLine.chop(1);
    const QString rest = name.mid(cut);
    return firstLine + QLatin1Char('\n') + QFontMetricsF(font).elidedText(rest, Qt::ElideRight, room);
}

void showName(QLabel* label, const QString& name, double pointSize)
{
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    const double room = label->width() - 4;
    const auto fits = [&name, room](const QFont& font) { return QFontMetricsF(font).horizontalAdvance(name) <= room; };
    while (font.pointSizeF() > ReadablePointSize && !fits(font))
        font.setPointSizeF(std::max(ReadablePointSize, font.pointSizeF() - PointSizeStep));
    label->setFont(font);
    const QString shown = fits(font) ? name : twoLines(name, font, room);
    label->setText(shown);
    const bool whole = shown == name;
    label->setToolTip(whole ? QString() : plainToolTip(name));
    label->setAccessibleName(whole ? QString() : name);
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
    activateOnShow(this);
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
    FocusMark::attach(Command2);

    Label4 = new LinkLabel(QStringLiteral("Cancel"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(tw.rect(3750, 6120, 855, 225));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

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
    m_giver = name;
    showName(Label2, name, GiverPointSize);
}

void Form1::showFrame(int frame)
{
    m_frame = frame;
    update();
}

QString Form1::nobodyToDrawText() const
{
    // Say what stands in the way: the results, the giver's exclusions, or both.
    const Session& session = m_owner->session();
    const bool withoutExclusions = !candidatesFor(m_giver, session.recipients(), session.results()).isEmpty();
    const bool withoutResults = !candidatesFor(m_giver, session.recipients(), {}, &session.exclusions()).isEmpty();
    const bool withNeither = !candidatesFor(m_giver, session.recipients(), {}).isEmpty();
    if (!withoutExclusions && !withoutResults && withNeither && !session.exclusions().isEmpty()) {
        // Each alone would leave nobody: returning results or changing the exclusions on its own would not do.
        return QStringLiteral(
                   "Nobody left in the hat can be drawn by %1: the results alone leave nobody, and so do "
                   "%1's exclusions alone. Return some results to the pools and change %1's exclusions under "
                   "Edit > Exclusions... to let %1 pick.")
            .arg(m_giver);
    }
    if (!withoutExclusions) {
        return QStringLiteral("Nobody left in the hat can be drawn by %1. Return some results to the pools to let %1 "
                              "pick again.")
            .arg(m_giver);
    }
    if (!withoutResults || session.results().isEmpty()) {
        return QStringLiteral("Nobody left in the hat can be drawn by %1: %1's exclusions leave nobody. Change them "
                              "under Edit > Exclusions... to let %1 pick.")
            .arg(m_giver);
    }
    return QStringLiteral("Nobody left in the hat can be drawn by %1. Return some results to the pools, or change "
                          "%1's exclusions under Edit > Exclusions..., to let %1 pick.")
        .arg(m_giver);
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
        Desktop::current().message(
            this, {QStringLiteral("Alert"), nobodyToDrawText(), Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        reject();
        return;
    }
    Timer1->start();
    showName(Label1, m_owner->picked, NamePointSize);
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
