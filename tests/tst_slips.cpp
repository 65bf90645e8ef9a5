#include "ChildProcess.h"
#include "PdfText.h"
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "files/Module2.h"
#include "files/SlipFileNames.h"
#include "files/TextFiles.h"
#include "forms/Form2.h"
#include "forms/FrmDetails.h"
#include "platform/ProgramFolder.h"
#include "printing/ExchangeDetails.h"
#include "printing/Printer.h"
#include "printing/SlipCheck.h"
#include "printing/SlipLayout.h"

#include <QAccessible>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <tuple>

Q_DECLARE_METATYPE(ExchangeDetails)
Q_DECLARE_METATYPE(Desktop::Answer)

namespace
{

// What a slip printer was asked to draw, with the size and style it was drawn in. The default font is 100 twips a
// character and 240 a line, like the table's recording printer; a set size scales both (20 points is the same).
struct Drawn {
    enum Kind { Text, Turned, Line, Page } kind;
    QString text;
    float size = 0;
    Printer::LineStyle style = Printer::LineStyle::Solid;
    // The box the text or line covers on the page.
    QRectF box;
};

class SlipPrinter : public Printer
{
public:
    explicit SlipPrinter(std::shared_ptr<QList<Drawn>> log) : m_log(std::move(log)) {}

    bool refuseStart = false;
    bool refuseEnd = false;
    bool* ended = nullptr;

    bool startDoc() override { return !refuseStart; }
    float textWidth(const QString& text) const override { return charWidth() * float(text.size()); }
    float textHeight(const QString&) const override { return lineHeight(); }
    void line(float x1, float y1, float x2, float y2) override
    {
        m_log->append({Drawn::Line, {}, 0, m_style, QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized()});
    }
    void rectangle(float, float, float, float) override {}
    float pageHeight() const override { return 14000; }
    float pageWidth() const override { return 10000; }
    void setLineStyle(LineStyle style) override { m_style = style; }
    void setFontSize(float points) override { m_size = points; }
    void printTurned(float x, float y, const QString& text) override
    {
        m_log->append({Drawn::Turned, text, m_size, m_style,
                       QRectF(x - textWidth(text), y - lineHeight(), textWidth(text), lineHeight())});
    }
    bool endDoc() override
    {
        if (ended)
            *ended = !refuseEnd;
        return !refuseEnd;
    }
    void abortDoc() override {}

protected:
    void drawText(float x, float y, const QString& text) override
    {
        m_log->append({Drawn::Text, text, m_size, m_style, QRectF(x, y, textWidth(text), lineHeight())});
    }
    float lineHeight() const override { return m_size > 0 ? m_size * 12 : 240; }
    bool startPage() override
    {
        m_log->append({Drawn::Page, {}, 0, m_style, {}});
        return true;
    }

private:
    float charWidth() const { return m_size > 0 ? m_size * 5 : 100; }

    std::shared_ptr<QList<Drawn>> m_log;
    LineStyle m_style = LineStyle::Solid;
    float m_size = 0;
};

QList<Drawn> only(const QList<Drawn>& log, Drawn::Kind kind)
{
    QList<Drawn> found;
    for (const Drawn& drawn : log) {
        if (drawn.kind == kind)
            found.append(drawn);
    }
    return found;
}

bool inside(const QRectF& inner, const QRectF& outer)
{
    return inner.adjusted(0.01, 0.01, -0.01, -0.01).intersected(outer) == inner.adjusted(0.01, 0.01, -0.01, -0.01);
}

// Whether the straight piece lies on the straight line (both given as zero-width or zero-height boxes).
bool onLine(const QRectF& piece, const QRectF& line)
{
    const auto same = [](qreal a, qreal b) { return std::abs(a - b) < 0.01; };
    if (piece.height() == 0 && line.height() == 0)
        return same(piece.y(), line.y()) && piece.left() >= line.left() - 0.01 && piece.right() <= line.right() + 0.01;
    if (piece.width() == 0 && line.width() == 0)
        return same(piece.x(), line.x()) && piece.top() >= line.top() - 0.01 && piece.bottom() <= line.bottom() + 0.01;
    return false;
}

// Every text a screen reader can reach under `object`, by name, description and value.
QStringList accessibleTexts(QAccessibleInterface* object)
{
    QStringList texts;
    if (object == nullptr)
        return texts;
    for (const auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        texts.append(object->text(kind));
    for (int i = 0; i < object->childCount(); ++i)
        texts += accessibleTexts(object->child(i));
    return texts;
}

const Desktop::Message ShowsEveryPair{"Please Confirm", "This shows every pair. Continue?", Desktop::Icon::Question,
                                      Desktop::Buttons::OkCancel};
const Desktop::Message SlipPdfOffer{"Please Confirm",
                                    "No printer is set up on this computer. Save the slips as a PDF file instead?",
                                    Desktop::Icon::Question, Desktop::Buttons::OkCancel};
const QString PdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
const Desktop::Message OnePerSheetQuestion{
    "Please Confirm",
    "The slips are printed eight to a sheet, and cutting them apart shows the pairs to whoever cuts them. Print one "
    "slip per sheet instead, to fold without cutting?",
    Desktop::Icon::Question, Desktop::Buttons::YesNoCancel};

const ExchangeDetails SomeDetails{"Our exchange 2026", "20 euros", "Friday 18 December", "The meeting room",
                                  "Wrap it up\n\nNo socks"};

// `count` words that can each be found on their own in a PDF's text: "Aword0001 Aword0002 ..." for `letter` A.
QString numberedWords(QChar letter, int count)
{
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words.append(QString(letter) + QStringLiteral("word%1").arg(i, 4, 10, QLatin1Char('0')));
    return words.join(' ');
}

// A name of exactly `length` characters made of such words.
QString wordyName(QChar letter, int length)
{
    return numberedWords(letter, length / 10 + 1).left(length);
}

} // namespace

class TestSlips : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The slip layout, on a recording printer.
    void slipLayout_data();
    void slipLayout();
    void everySlipKeepsToItselfAndItsPage();
    void slipTextsNameEverythingPrinted();
    void linesOfAPartPage_data();
    void linesOfAPartPage();
    void wrapping_data();
    void wrapping();
    void detailLines_data();
    void detailLines();

    // The commands.
    void printSlipsCommand_data();
    void printSlipsCommand();
    void printSlipsWithoutPrinterSavesOnePdf_data();
    void printSlipsWithoutPrinterSavesOnePdf();
    void oneSlipPerSheet_data();
    void oneSlipPerSheet();
    void slipForOneGiver();
    void emojiPrintAsTyped();
    void longNamesKeepTheRecipient();
    void longNamesAreToldBeforePrinting();
    void longNamesInFullOnOnePdfPerGiver();
    void everyDetailTheDialogTakesIsPrinted_data();
    void everyDetailTheDialogTakesIsPrinted();
    void detailsDialogRefusesMoreThanFits();
    void onePdfPerGiverRoundTrip();
    void existingFilesAreReplacedOnlyAfterAsking();
    void staleTemporariesOfTheSlipsAreCleared();
    void unwritableFolderSaysHowManyWereSaved();
    void slipFilesArePrivate();
    void nothingButAFileIsWrittenTo_data();
    void nothingButAFileIsWrittenTo();
    void fileNames_data();
    void fileNames();
    void exchangeDetailsDialog();

    // Hiding the recipients.
    void hideCommandSitsInTheViewMenu();
    void maskedListAsAScreenReaderReadsIt();
    void hiddenChoiceIsKept();
    void showingEveryPairAsksFirst_data();
    void showingEveryPairAsksFirst();
    void deleteMessagesNameNoPartner_data();
    void deleteMessagesNameNoPartner();
    void recipientPoolShowsOnlyHowManyAreLeft();
    void showingTheRecipientsAgainAsks();
    void candidateListIsNotInTheWindow();

private:
    // Prints the slips where no printer is set up, into the PDF file `path`, as the organiser taking the offer does.
    void printSlipsIntoPdf(const QString& path);
    void drawAll(const QStringList& names);
    // The report after `count` slips were saved into `folder`.
    void expectSlipsSaved(int count, const QString& folder);
    void clearSettings();

    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
};

void TestSlips::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    switchOffStartupScreen();
}

void TestSlips::init()
{
    m_desktop = std::make_unique<ScriptedDesktop>();
    clearSettings();
    m_window = std::make_unique<Form2>();
    m_window->Form_Load();
}

void TestSlips::cleanup()
{
    const QStringList pending = m_desktop->pending();
    m_window->ResultsSaved = true;
    m_window.reset();
    clearSettings();
    m_desktop.reset();
    QVERIFY2(pending.isEmpty(), qPrintable(pending.join("; ")));
}

void TestSlips::clearSettings()
{
    CRegSettings settings = programSettings();
    settings.DeleteSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"));
    settings.DeleteSetting(QStringLiteral("Options"), QStringLiteral("Hide recipients"));
    settings.DeleteSetting(QStringLiteral("Options"), QStringLiteral("One slip per sheet"));
    settings.DeleteSetting(QStringLiteral("Exchange details"), QString());
}

void TestSlips::drawAll(const QStringList& names)
{
    m_window->session().enterNames(names);
    QVERIFY(m_window->AutoPickAll().completed);
}

void TestSlips::expectSlipsSaved(int count, const QString& folder)
{
    m_desktop->expect({"File Saved",
                       QString("%1 slips were saved as PDF files in %2, one for each giver.")
                           .arg(count)
                           .arg(QDir::toNativeSeparators(folder)),
                       Desktop::Icon::Information, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
}

void TestSlips::slipLayout_data()
{
    QTest::addColumn<ExchangeDetails>("details");
    QTest::addColumn<QStringList>("detailTexts");
    QTest::newRow("no details") << ExchangeDetails{} << QStringList();
    QTest::newRow("all details") << SomeDetails << QStringList{"Our exchange 2026",
                                                               "Spending limit: 20 euros",
                                                               "Date: Friday 18 December",
                                                               "Place: The meeting room",
                                                               "Wrap it up",
                                                               "No socks"};
    QTest::newRow("only a limit") << ExchangeDetails{{}, "10 pounds", {}, {}, {}}
                                  << QStringList{"Spending limit: 10 pounds"};
}

// One slip takes the top-left eighth of the page above the line on folding: 5000 by 3380 twips on this printer.
void TestSlips::slipLayout()
{
    QFETCH(ExchangeDetails, details);
    QFETCH(QStringList, detailTexts);
    auto log = std::make_shared<QList<Drawn>>();
    SlipPrinter printer(log);
    QVERIFY(PrintSlips(printer, {{"Ann", "Bob"}}, details));

    QList<QRectF> cuts, folds;
    for (const Drawn& line : only(*log, Drawn::Line)) {
        QVERIFY(line.style != Printer::LineStyle::Solid);
        (line.style == Printer::LineStyle::Dashed ? cuts : folds).append(line.box);
    }
    // Cut all round; folded across the middle and down the middle.
    std::sort(cuts.begin(), cuts.end(), [](const QRectF& a, const QRectF& b) {
        return std::tuple(a.x(), a.y(), a.width()) < std::tuple(b.x(), b.y(), b.width());
    });
    QCOMPARE(cuts, QList<QRectF>({QRectF(0, 0, 0, 3380), QRectF(0, 0, 5000, 0), QRectF(0, 3380, 5000, 0),
                                  QRectF(5000, 0, 0, 3380)}));
    QCOMPARE(folds.size(), 2);
    QVERIFY(folds.contains(QRectF(0, 1690, 5000, 0)));
    QVERIFY(folds.contains(QRectF(2500, 0, 0, 3380)));

    // The front, upright in the lower left quarter, is the largest text of the slip; the only other upright text
    // is the line on cutting and folding, under the slips.
    const QList<Drawn> upright = only(*log, Drawn::Text);
    QCOMPARE(upright.size(), 2);
    const Drawn front = upright.at(upright.at(0).text == "For Ann" ? 0 : 1);
    const Drawn note = upright.at(upright.at(0).text == "For Ann" ? 1 : 0);
    QCOMPARE(front.text, QString("For Ann"));
    QVERIFY(inside(front.box, QRectF(0, 1690, 2500, 1690)));
    for (const Drawn& drawn : *log)
        QVERIFY2(drawn.size <= front.size, qPrintable(drawn.text));
    QVERIFY2(note.text.startsWith("Cut along the dashed lines.") && note.box.top() >= 13520, qPrintable(note.text));

    // The inside is upside-down in the upper half: the message on the right of the sheet (the left page once
    // unfolded), the details on the left, nothing else.
    QStringList message, rest;
    for (const Drawn& drawn : only(*log, Drawn::Turned)) {
        QVERIFY2(inside(drawn.box, QRectF(0, 0, 5000, 1690)), qPrintable(drawn.text));
        if (inside(drawn.box, QRectF(2500, 0, 2500, 1690)))
            message.append(drawn.text);
        else if (inside(drawn.box, QRectF(0, 0, 2500, 1690)))
            rest.append(drawn.text);
        else
            QFAIL(qPrintable("text across the fold: " + drawn.text));
    }
    QCOMPARE(message.join(' '), QString("Ann, you are giving a gift to: Bob"));
    QCOMPARE(rest, detailTexts);
    // Turned, the first line stands lowest on the sheet.
    const QList<Drawn> turned = only(*log, Drawn::Turned);
    QVERIFY(turned.at(0).box.top() > turned.at(1).box.top());
}

// A printer may choose how to set the slips from the texts it is told beforehand, so every text printed must be one
// of them or a piece of one.
void TestSlips::slipTextsNameEverythingPrinted()
{
    const QList<ResultPair> pairs = {
        {"Ann Lee", "Bob  Roe"}, {"Bob  Roe", QString(300, QChar('x'))}, {QString(300, QChar('x')), "Ann Lee"}};
    ExchangeDetails details = SomeDetails;
    details.note = "Wrap it up\n\nNo   socks, please; " + QString(200, QChar('y'));
    QStringList told;
    for (const QString& text : slipTexts(pairs, details))
        told.append(text.simplified());
    auto log = std::make_shared<QList<Drawn>>();
    SlipPrinter printer(log);
    QVERIFY(PrintSlips(printer, pairs, details));
    PrintSlipPage(printer, pairs.at(1), details);
    QVERIFY(only(*log, Drawn::Text).size() + only(*log, Drawn::Turned).size() > 20);
    for (const Drawn& drawn : *log) {
        if (drawn.kind == Drawn::Text || drawn.kind == Drawn::Turned) {
            // A name too long for its slip is shortened where an ellipsis stands; the ellipsis is one of the texts.
            for (const QString& piece : drawn.text.simplified().split(QChar(0x2026))) {
                QVERIFY2(std::any_of(told.cbegin(), told.cend(),
                                     [&](const QString& text) { return text.contains(piece.trimmed()); }),
                         qPrintable(drawn.text));
            }
        }
    }
}

void TestSlips::everySlipKeepsToItselfAndItsPage()
{
    // Nine pairs: a second page holds the ninth slip. Names long enough to need the smallest type, and more.
    const QStringList names = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", QString(300, QChar('x'))};
    QList<ResultPair> pairs;
    for (int i = 0; i < names.size(); ++i)
        pairs.append({names.at(i), names.at((i + 1) % names.size())});
    ExchangeDetails details = SomeDetails;
    details.note = QString(300, QChar('y'));
    auto log = std::make_shared<QList<Drawn>>();
    SlipPrinter printer(log);
    QVERIFY(PrintSlips(printer, pairs, details));

    int page = 0;
    int slip = 0;
    for (const Drawn& drawn : *log) {
        if (drawn.kind == Drawn::Page) {
            ++page;
            QCOMPARE(slip, 8);
            continue;
        }
        if (drawn.kind == Drawn::Line)
            continue;
        if (drawn.text.startsWith("Cut along")) {
            QVERIFY(inside(drawn.box, QRectF(0, 13520, 10000, 480)));
            continue;
        }
        // Which slip the text is on, by its place on the page; it must lie wholly on that slip.
        const int column = int(drawn.box.center().x() / 5000);
        const int row = int(drawn.box.center().y() / 3380);
        slip = page * 8 + row * 2 + column;
        QVERIFY2(slip < pairs.size(), qPrintable(drawn.text));
        QVERIFY2(inside(drawn.box, QRectF(column * 5000, row * 3380, 5000, 3380)), qPrintable(drawn.text));
        QVERIFY2(drawn.box.right() <= 10000 && drawn.box.bottom() <= 14000, qPrintable(drawn.text));
        for (int other = 0; other < pairs.size(); ++other) {
            if (other == slip || other == (slip + 1) % pairs.size())
                continue;
            QVERIFY2(!drawn.text.contains(names.at(other).left(3)), qPrintable(drawn.text));
        }
        ++slip;
    }
    QCOMPARE(page, 1);
    // The last slip, alone on its page, has all four cut lines of its own.
    qsizetype lastPage = log->size() - 1;
    while (log->at(lastPage).kind != Drawn::Page)
        --lastPage;
    const QList<Drawn> lines = only(log->mid(lastPage + 1), Drawn::Line);
    QCOMPARE(
        std::count_if(lines.begin(), lines.end(), [](const Drawn& d) { return d.style == Printer::LineStyle::Dashed; }),
        4);
}

void TestSlips::linesOfAPartPage_data()
{
    QTest::addColumn<int>("slips");
    for (int slips : {1, 2, 3, 5, 8})
        QTest::addRow("%d", slips) << slips;
}

// Every slip of the page is cut out all round and folded both ways; no line runs where there is no slip.
void TestSlips::linesOfAPartPage()
{
    QFETCH(int, slips);
    QList<ResultPair> pairs;
    for (int i = 0; i < slips; ++i)
        pairs.append({QString("G%1").arg(i), QString("R%1").arg(i)});
    auto log = std::make_shared<QList<Drawn>>();
    SlipPrinter printer(log);
    QVERIFY(PrintSlips(printer, pairs, {}));
    const float w = 5000, h = 3380;
    const auto slipAt = [&](QPointF point) {
        const int column = int(point.x() / w), row = int(point.y() / h);
        return column >= 0 && column < 2 && row >= 0 && row < 4 && row * 2 + column < slips;
    };
    // A piece of line borders a slip when a point just beside its middle, on one side or the other, is on one.
    const auto borders = [&](const QRectF& piece) {
        const QPointF middle = piece.center();
        const QPointF side = piece.width() > 0 ? QPointF(0, 1) : QPointF(1, 0);
        return slipAt(middle + side) || slipAt(middle - side);
    };
    const auto covered = [&](const QList<QRectF>& lines, const QRectF& piece) {
        return std::any_of(lines.begin(), lines.end(), [&](const QRectF& line) { return onLine(piece, line); });
    };
    QList<QRectF> cuts, folds;
    for (const Drawn& line : only(*log, Drawn::Line))
        (line.style == Printer::LineStyle::Dashed ? cuts : folds).append(line.box);
    for (int i = 0; i < slips; ++i) {
        const QRectF slip((i % 2) * w, (i / 2) * h, w, h);
        for (const QRectF& edge : {QRectF(slip.topLeft(), QSizeF(w, 0)), QRectF(slip.bottomLeft(), QSizeF(w, 0)),
                                   QRectF(slip.topLeft(), QSizeF(0, h)), QRectF(slip.topRight(), QSizeF(0, h))})
            QVERIFY2(covered(cuts, edge), qPrintable(QString("slip %1").arg(i)));
        QVERIFY(covered(folds, QRectF(slip.left(), slip.center().y(), w, 0)));
        QVERIFY(covered(folds, QRectF(slip.center().x(), slip.top(), 0, h)));
    }
    for (const QRectF& line : cuts + folds) {
        const float unit = line.width() > 0 ? w : h;
        const float length = float(std::max(line.width(), line.height()));
        QVERIFY(length > 0);
        for (float at = 0; at < length; at += unit) {
            const QRectF piece =
                line.width() > 0 ? QRectF(line.x() + at, line.y(), unit, 0) : QRectF(line.x(), line.y() + at, 0, unit);
            QVERIFY2(borders(piece), qPrintable(QString("line at %1,%2").arg(piece.x()).arg(piece.y())));
        }
    }
}

void TestSlips::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("wordsCut");
    QTest::newRow("fits") << "Ann Bob" << 700.0f << QStringList{"Ann Bob"} << false;
    QTest::newRow("breaks at blanks") << "Ann Bob Cid" << 700.0f << QStringList{"Ann Bob", "Cid"} << false;
    QTest::newRow("runs of blanks") << "  Ann   Bob  " << 300.0f << QStringList{"Ann", "Bob"} << false;
    QTest::newRow("long word cut") << "abcdefgh" << 300.0f << QStringList{"abc", "def", "gh"} << true;
    QTest::newRow("narrower than a character") << "ab" << 50.0f << QStringList{"a", "b"} << true;
    QTest::newRow("two-unit character kept whole")
        << QString("ab\U0001F381c") << 300.0f << QStringList{"ab", QString("\U0001F381c")} << true;
    QTest::newRow("empty") << "" << 300.0f << QStringList() << false;
}

void TestSlips::wrapping()
{
    QFETCH(QString, text);
    QFETCH(float, width);
    QFETCH(QStringList, lines);
    QFETCH(bool, wordsCut);
    SlipPrinter printer(std::make_shared<QList<Drawn>>());
    bool cut = !wordsCut;
    QCOMPARE(wrapText(printer, text, width, &cut), lines);
    QCOMPARE(cut, wordsCut);
}

void TestSlips::detailLines_data()
{
    QTest::addColumn<ExchangeDetails>("details");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << ExchangeDetails{} << QStringList();
    QTest::newRow("blanks only") << ExchangeDetails{"  ", " ", "\t", " ", "\n \r\n"} << QStringList();
    QTest::newRow("trimmed, note by its lines") << ExchangeDetails{" Party ", {}, "Friday", {}, "One\r\n\r\n Two "}
                                                << QStringList{"Party", "Date: Friday", "One", "Two"};
}

void TestSlips::detailLines()
{
    QFETCH(ExchangeDetails, details);
    QFETCH(QStringList, lines);
    QCOMPARE(details.slipLines(), lines);
}

void TestSlips::printSlipsCommand_data()
{
    QTest::addColumn<bool>("refuseStart");
    QTest::addColumn<bool>("refuseEnd");
    QTest::addColumn<bool>("saved");
    QTest::newRow("accepted") << false << false << true;
    QTest::newRow("refused at the start") << true << false << false;
    QTest::newRow("refused at the end") << false << true << false;
}

void TestSlips::printSlipsCommand()
{
    QFETCH(bool, refuseStart);
    QFETCH(bool, refuseEnd);
    QFETCH(bool, saved);
    drawAll({"Ann", "Bob", "Cid"});
    QVERIFY(SomeDetails.save(m_window->Settings));
    auto log = std::make_shared<QList<Drawn>>();
    bool ended = false;
    m_desktop->setPrinters([&]() -> std::unique_ptr<Printer> {
        auto printer = std::make_unique<SlipPrinter>(log);
        printer->refuseStart = refuseStart;
        printer->refuseEnd = refuseEnd;
        printer->ended = &ended;
        return printer;
    });
    // Hidden recipients do not stop the slips: each shows one pair, to its giver. Eight to a sheet are still
    // printed when the organiser wants them.
    trigger(m_window.get(), "mnuviewhide");
    m_desktop->expect(OnePerSheetQuestion, Desktop::Answer::No);
    if (!saved)
        m_desktop->expect({"Error", "The slips could not be printed.\n\nThe printer did not accept them.",
                           Desktop::Icon::Critical, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileslips");
    QCOMPARE(m_window->ResultsSaved, saved);
    if (refuseStart)
        return;
    QStringList texts;
    for (const Drawn& drawn : *log)
        texts.append(drawn.text);
    QVERIFY(texts.contains("For Ann") && texts.contains("For Bob") && texts.contains("For Cid"));
    QVERIFY(texts.contains("Spending limit: 20 euros"));
}

// Plain names go into a PDF written directly; names that need a full text layout take the general path. Both
// give every slip.
void TestSlips::printSlipsWithoutPrinterSavesOnePdf_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain names") << QStringList{"Ann", "Bob (Robert)", "Zoë Ó'Brien", "Владимир", "Γιάννης"};
    QTest::newRow("names a plain PDF cannot set")
        << QStringList{"Ann", "Bob", QString("Zoe\u0308"), QString("דוד"), QString("Cid 😀")};
}

void TestSlips::printSlipsWithoutPrinterSavesOnePdf()
{
    QFETCH(QStringList, names);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    drawAll(names);
    QTemporaryDir folder;
    const QString path = folder.filePath("slips.pdf");
    printSlipsIntoPdf(path);
    QVERIFY(m_window->ResultsSaved);
    const QString text = pdfText(path);
    for (const ResultPair& pair : m_window->session().results()) {
        // Latin, Greek and Cyrillic read back as written; of the others only the rest of the slip is checked.
        if (std::all_of(pair.giver.cbegin(), pair.giver.cend(), [](QChar c) { return c.unicode() < 0x0590; }) &&
            !pair.giver.contains(QChar(0x0308)))
            QVERIFY2(text.contains("For " + pair.giver) && text.contains(pair.giver + ", you are giving a gift"),
                     qPrintable(text));
    }
    QCOMPARE(text.count("you are giving a gift"), names.size());
}

void TestSlips::oneSlipPerSheet_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<Desktop::Answer>("answer");
    QTest::addColumn<int>("pages");
    QTest::newRow("option") << true << false << Desktop::Answer::Ok << 3;
    QTest::newRow("option, hidden: nothing asked") << true << true << Desktop::Answer::Ok << 3;
    QTest::newRow("hidden, one per sheet") << false << true << Desktop::Answer::Yes << 3;
    QTest::newRow("hidden, eight per sheet") << false << true << Desktop::Answer::No << 1;
    QTest::newRow("hidden, cancelled") << false << true << Desktop::Answer::Cancel << 0;
}

// One slip per sheet, to fold whole: each sheet carries one giver's slip and no cut lines. While the recipients
// are hidden, printing eight to a sheet is only done after saying what cutting them apart shows.
void TestSlips::oneSlipPerSheet()
{
    QFETCH(bool, option);
    QFETCH(bool, hidden);
    QFETCH(Desktop::Answer, answer);
    QFETCH(int, pages);
    drawAll({"Ann", "Bob", "Cid"});
    auto log = std::make_shared<QList<Drawn>>();
    m_desktop->setPrinters([&]() -> std::unique_ptr<Printer> { return std::make_unique<SlipPrinter>(log); });
    if (option)
        trigger(m_window.get(), "mnufileslipsone");
    QCOMPARE(programSettings().GetSetting("Options", "One slip per sheet", "0"), QString(option ? "1" : "0"));
    if (hidden)
        trigger(m_window.get(), "mnuviewhide");
    if (hidden && !option)
        m_desktop->expect(OnePerSheetQuestion, answer);
    trigger(m_window.get(), "mnufileslips");
    QCOMPARE(m_window->ResultsSaved, pages > 0);
    if (pages == 0)
        return;
    QCOMPARE(only(*log, Drawn::Page).size(), pages - 1);
    // Each page: one front, and cut lines only where slips are cut apart.
    QList<QList<Drawn>> byPage(1);
    for (const Drawn& drawn : *log) {
        if (drawn.kind == Drawn::Page)
            byPage.append(QList<Drawn>());
        else
            byPage.last().append(drawn);
    }
    for (const QList<Drawn>& page : byPage) {
        const QList<Drawn> upright = only(page, Drawn::Text);
        const auto fronts =
            std::count_if(upright.begin(), upright.end(), [](const Drawn& d) { return d.text.startsWith("For "); });
        QCOMPARE(int(fronts), pages == 1 ? 3 : 1);
        const QList<Drawn> lines = only(page, Drawn::Line);
        const bool cut = std::any_of(lines.begin(), lines.end(),
                                     [](const Drawn& d) { return d.style == Printer::LineStyle::Dashed; });
        QCOMPARE(cut, pages == 1);
    }
}

// A lost slip is made again from the results' pop-up menu, for that giver alone, printed or saved, with nothing
// of the pairs shown on screen.
void TestSlips::slipForOneGiver()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    drawAll({"Ann", "Bob", "Cid"});
    trigger(m_window.get(), "mnuviewhide");
    m_window->session().selectResult(1);
    const ResultPair pair = m_window->session().results().at(1);
    auto log = std::make_shared<QList<Drawn>>();
    m_desktop->setPrinters([&]() -> std::unique_ptr<Printer> { return std::make_unique<SlipPrinter>(log); });
    trigger(m_window.get(), "mnurespopslipprint");
    QStringList texts;
    for (const Drawn& drawn : *log)
        texts.append(drawn.text);
    QVERIFY(texts.contains("For " + pair.giver));
    QCOMPARE(int(std::count_if(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("For "); })), 1);
    QVERIFY(texts.join(' ').contains(pair.recipient));
    // One slip is not the results kept.
    QVERIFY(!m_window->ResultsSaved);

    QTemporaryDir folder;
    // The dialog adds ".pdf" to a name typed without one.
    const QString path = folder.filePath("again.pdf");
    m_desktop->expectSaveFile(
        {"Select file name...", nameFilters(PdfFilter), dialogFolder(programFolder(), true), "pdf"}, path);
    m_desktop->expect(
        {"File Saved",
         QString("The slip for \"%1\" was saved as \"%2\".").arg(pair.giver, QDir::toNativeSeparators(path)),
         Desktop::Icon::Information, Desktop::Buttons::Ok},
        Desktop::Answer::Ok);
    trigger(m_window.get(), "mnurespopslipsave");
    const QString text = pdfText(path);
    QVERIFY2(text.contains(pair.giver + ", you are giving a gift to: " + pair.recipient), qPrintable(text));
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // The window still shows no recipient.
    QCOMPARE(m_window->findChild<QTreeView*>("ListView1")->model()->index(1, 1).data().toString(),
             QString("\u2022 \u2022 \u2022"));
}

// A participant called 🎅 gets a slip "For 🎅", the emoji drawn from the colour font, not "For �".
void TestSlips::emojiPrintAsTyped()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are not installed");
    drawAll({"\U0001F385", "Bob", "Cid"});
    QTemporaryDir folder;
    const QString path = folder.filePath("slips.pdf");
    printSlipsIntoPdf(path);
    QVERIFY(m_window->ResultsSaved);
    const QString text = pdfText(path);
    QVERIFY2(!text.contains(QChar::ReplacementCharacter), qPrintable(text));
    QCOMPARE(text.count("you are giving a gift to:"), 3);
    QVERIFY(pdfShowsColour(path));
}

// A recipient is the one thing a slip must show: however long the giver's name, the inside still says whom they
// give to, and an overlong recipient ends in "…" instead of running off the slip.
void TestSlips::longNamesKeepTheRecipient()
{
    // Long enough to need shortening on this printer's slips.
    const QString giver = wordyName('G', 3000);
    const QString recipient = wordyName('R', 3000);
    for (const ResultPair& pair : QList<ResultPair>{{giver, "Bob"}, {"Ann", recipient}, {giver, recipient}}) {
        auto log = std::make_shared<QList<Drawn>>();
        SlipPrinter printer(log);
        QVERIFY(PrintSlips(printer, {pair}, SomeDetails));
        QString insideText;
        for (const Drawn& drawn : only(*log, Drawn::Turned)) {
            // Nothing leaves the slip's upper half.
            QVERIFY2(inside(drawn.box, QRectF(0, 0, 5000, 1690)), qPrintable(drawn.text.left(40)));
            insideText += drawn.text + ' ';
        }
        QVERIFY2(insideText.contains(", you are giving a gift to:"), qPrintable(insideText.left(200)));
        const QString shownRecipient = insideText.mid(insideText.indexOf(", you are giving a gift to:") + 28).trimmed();
        if (pair.recipient == "Bob") {
            QVERIFY2(shownRecipient.startsWith("Bob"), qPrintable(shownRecipient));
            QVERIFY2(insideText.startsWith("Gword0001") && insideText.contains(QString::fromUtf8("\u2026, you are")),
                     qPrintable(insideText.left(200)));
        } else {
            QVERIFY2(shownRecipient.startsWith("Rword0001 Rword0002"), qPrintable(shownRecipient.left(100)));
            QVERIFY2(shownRecipient.contains(QString::fromUtf8("\u2026")), qPrintable(shownRecipient.right(100)));
        }
        // The front names the giver, shortened the same way.
        const QList<Drawn> front = only(*log, Drawn::Text);
        QVERIFY(std::any_of(front.begin(), front.end(), [&](const Drawn& d) { return d.text.startsWith("For "); }));
    }
    QCOMPARE(namesCutOnSlips(*std::make_unique<SlipPrinter>(std::make_shared<QList<Drawn>>()),
                             {{"Ann", "Bob"}, {giver, "Bob"}, {"Cid", recipient}}),
             QStringList({giver, "Cid"}));
}

// Before slips go out that will shorten a name, the organiser is told and may stop.
void TestSlips::longNamesAreToldBeforePrinting()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString giver = wordyName('G', 1000);
    const QString recipient = wordyName('R', 1000);
    m_window->session().enterNames({giver, recipient, "Cid"});
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    pickFirstGivers(m_window.get(), 3);
    const QList<ResultPair> results = m_window->session().results();
    QCOMPARE(results.at(0), (ResultPair{giver, recipient}));
    const QString told = QString("The names on the slips for \"%1\u2026\" and 2 more givers are too long to print in "
                                 "full; they will end in \"\u2026\".\n\nPrint the slips anyway?")
                             .arg(giver.left(40));
    m_desktop->expect({"Please Confirm", told, Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Cancel);
    trigger(m_window.get(), "mnufileslips");
    QVERIFY(!m_window->ResultsSaved);

    QTemporaryDir folder;
    const QString path = folder.filePath("slips.pdf");
    m_desktop->expect({"Please Confirm", told, Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Ok);
    printSlipsIntoPdf(path);
    QVERIFY(m_window->ResultsSaved);
    const QString text = pdfText(path);
    QCOMPARE(text.count("you are giving a gift to:"), 3);
    // Every slip shows its recipient, in full or by its start.
    QVERIFY2(text.contains("Rword0001 Rword0002"), qPrintable(text.left(300)));
    QVERIFY2(text.contains(", you are giving a gift to: Cid"), qPrintable(text.left(300)));
}

// A PDF for one giver has the whole page: names of a thousand characters on both sides print in full, word for
// word, and nobody is asked anything.
void TestSlips::longNamesInFullOnOnePdfPerGiver()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString giver = wordyName('G', 1000);
    const QString recipient = wordyName('R', 1000);
    m_window->session().enterNames({giver, recipient, "Cid"});
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    pickFirstGivers(m_window.get(), 3);
    QVERIFY(SomeDetails.save(m_window->Settings));
    QTemporaryDir folder;
    m_desktop->expectFolder({"Select a folder for the slips...", {}, dialogFolder(programFolder(), true)},
                            folder.path());
    expectSlipsSaved(3, folder.path());
    trigger(m_window.get(), "mnufileslipspdf");
    const QStringList files = slipFileNames({giver, recipient, "Cid"});
    const QString text = pdfText(folder.filePath(files.at(0)));
    for (const QString& word : (giver + ' ' + recipient).split(' ', Qt::SkipEmptyParts))
        QVERIFY2(text.contains(word), qPrintable(word));
    QVERIFY(!text.contains(QString::fromUtf8("\u2026")));
}

void TestSlips::everyDetailTheDialogTakesIsPrinted_data()
{
    QTest::addColumn<ExchangeDetails>("details");
    QTest::newRow("six-line note") << ExchangeDetails{"Office gift exchange 2026", "20 euros",
                                                      "Friday 18 December, 4 pm", "The meeting room",
                                                      "Wrap it up\nNo socks\nLabel it\nBring a snack\nBe on time\n"
                                                      "Have fun"};
    QTest::newRow("four sentences") << ExchangeDetails{
        "Office gift exchange 2026", "20 euros", "Friday 18 December, 4 pm", "The meeting room",
        "Please wrap your gift and write the recipient's name on it. Bring it to the meeting "
        "room before noon. We open them together after lunch. Ask Dee if you cannot come."};
    // As much as the dialog takes: all fields full, and the note grown word by word until one more would not fit.
    ExchangeDetails longest{numberedWords('T', 20).left(100),
                            numberedWords('L', 5).left(40),
                            numberedWords('D', 7).left(60),
                            numberedWords('P', 20).left(100),
                            {}};
    for (int words = 1; words < 60; ++words) {
        ExchangeDetails more = longest;
        more.note = numberedWords('N', words);
        if (more.note.size() > FrmDetails::NoteLimit || !detailsFitOnPaper(more))
            break;
        longest = more;
    }
    QTest::newRow("longest taken") << longest;
}

// Everything the dialog takes prints on every slip, word for word.
void TestSlips::everyDetailTheDialogTakesIsPrinted()
{
    QFETCH(ExchangeDetails, details);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    whenModal<FrmDetails>([&](FrmDetails* dialog) {
        dialog->findChild<QLineEdit*>("TxtTitle")->setText(details.title);
        dialog->findChild<QLineEdit*>("TxtLimit")->setText(details.spendingLimit);
        dialog->findChild<QLineEdit*>("TxtDate")->setText(details.date);
        dialog->findChild<QLineEdit*>("TxtPlace")->setText(details.place);
        dialog->findChild<QPlainTextEdit*>("TxtNote")->setPlainText(details.note);
        dialog->findChild<QPushButton*>("CmdOK")->click();
    });
    trigger(m_window.get(), "mnueditdetails");
    QCOMPARE(ExchangeDetails::load(programSettings()), details);

    drawAll({"Ann", "Bob", "Cid"});
    QTemporaryDir folder;
    const QString path = folder.filePath("slips.pdf");
    printSlipsIntoPdf(path);
    QVERIFY(m_window->ResultsSaved);
    const QString text = pdfText(path);
    for (const QString& line : details.slipLines()) {
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts))
            QVERIFY2(text.count(word) >= 3, qPrintable(word + " in " + text.left(600)));
    }
}

void TestSlips::detailsDialogRefusesMoreThanFits()
{
    // A note of many short lines, more than a slip has lines for: OK says so and keeps the dialog open.
    const QString note = QStringList(40, "Line").join('\n');
    whenModal<FrmDetails>([&](FrmDetails* dialog) {
        dialog->findChild<QPlainTextEdit*>("TxtNote")->setPlainText(note);
        m_desktop->expect({"Alert", FrmDetails::TooLong, Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
        dialog->findChild<QPushButton*>("CmdOK")->click();
        QVERIFY(dialog->isVisible());
        // Shortened, it is taken.
        dialog->findChild<QPlainTextEdit*>("TxtNote")->setPlainText("Line\nLine");
        dialog->findChild<QPushButton*>("CmdOK")->click();
    });
    trigger(m_window.get(), "mnueditdetails");
    QCOMPARE(ExchangeDetails::load(programSettings()).note, QString("Line\nLine"));
}

void TestSlips::onePdfPerGiverRoundTrip()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Names that are no file names as they stand, and two that are one file name where case does not count.
    const QStringList names = {"Ann", "../Bob", "CON", "Dee/Eve", "ann"};
    drawAll(names);
    QVERIFY(SomeDetails.save(m_window->Settings));
    QTemporaryDir top;
    QVERIFY(QDir(top.path()).mkdir("slips"));
    const QString folder = top.filePath("slips");
    m_desktop->expectFolder({"Select a folder for the slips...", {}, dialogFolder(programFolder(), true)}, folder);
    expectSlipsSaved(5, folder);
    trigger(m_window.get(), "mnufileslipspdf");
    QVERIFY(m_window->ResultsSaved);

    // Everything went into the chosen folder, nothing beside or above it.
    QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"slips"});
    QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    files.sort();
    const QStringList expected = {"Ann.pdf", "CON_.pdf", "Dee_Eve.pdf", "_Bob.pdf", "ann (2).pdf"};
    QCOMPARE(files, expected);

    // Each file names its own pair and nobody else.
    const QList<ResultPair> results = m_window->session().results();
    const QStringList fileNames =
        slipFileNames({results[0].giver, results[1].giver, results[2].giver, results[3].giver, results[4].giver});
    for (int i = 0; i < results.size(); ++i) {
        const QString text = pdfText(QDir(folder).filePath(fileNames.at(i)));
        const ResultPair& pair = results.at(i);
        QVERIFY2(text.contains("For " + pair.giver), qPrintable(text));
        QVERIFY2(text.contains(pair.giver + ", you are giving a gift to: " + pair.recipient), qPrintable(text));
        QVERIFY2(text.contains("Spending limit: 20 euros"), qPrintable(text));
        for (const QString& name : names) {
            if (name != pair.giver && name != pair.recipient)
                QVERIFY2(!text.contains(name), qPrintable(name + " in " + text));
        }
    }
    QCOMPARE(lastUsedFolder(), QDir(folder).filePath(fileNames.at(0)));
}

// Temporary files that an unfinished save of these slips left behind go, in the one look through the folder made for
// all of them; anything else in the folder stays.
void TestSlips::staleTemporariesOfTheSlipsAreCleared()
{
    drawAll({"Ann", "Bob", "Cid"});
    QTemporaryDir folder;
    const QStringList stale = {"Ann.pdf.tinselpick-Ab3dE9", "Cid.pdf.tinselpick-000000"};
    const QStringList kept = {"Dee.pdf.tinselpick-Ab3dE9", "Ann.pdf.tinselpick-Ab3dE", "notes.txt"};
    for (const QString& name : stale + kept)
        writeBytes(folder.filePath(name), "half a file");
    m_desktop->expectFolder({"Select a folder for the slips...", {}, dialogFolder(programFolder(), true)},
                            folder.path());
    expectSlipsSaved(3, folder.path());
    trigger(m_window.get(), "mnufileslipspdf");
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept + QStringList{"Ann.pdf", "Bob.pdf", "Cid.pdf"};
    expected.sort();
    QCOMPARE(left, expected);
}

void TestSlips::existingFilesAreReplacedOnlyAfterAsking()
{
    drawAll({"Ann", "Bob", "Cid"});
    QTemporaryDir folder;
    writeBytes(folder.filePath("Bob.pdf"), "last year's");
    writeBytes(folder.filePath("Cid.pdf"), "last year's");
    const Desktop::FileDialog dialog{"Select a folder for the slips...", {}, dialogFolder(programFolder(), true)};
    const QString question = QString("\"%1.pdf\" and 1 more of these files are already in this folder and will be "
                                     "replaced. Continue?");
    // The question names the first of them in the order of the results.
    QString first;
    for (const ResultPair& pair : m_window->session().results()) {
        if (first.isEmpty() && pair.giver != "Ann")
            first = pair.giver;
    }
    m_desktop->expectFolder(dialog, folder.path());
    m_desktop->expect({"Please Confirm", question.arg(first), Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Cancel);
    trigger(m_window.get(), "mnufileslipspdf");
    QCOMPARE(readBytes(folder.filePath("Bob.pdf")), QByteArray("last year's"));
    QVERIFY(!QFileInfo::exists(folder.filePath("Ann.pdf")));
    QVERIFY(!m_window->ResultsSaved);

    m_desktop->expectFolder(dialog, folder.path());
    m_desktop->expect({"Please Confirm", question.arg(first), Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Ok);
    expectSlipsSaved(3, folder.path());
    trigger(m_window.get(), "mnufileslipspdf");
    QVERIFY(readBytes(folder.filePath("Bob.pdf")).startsWith("%PDF"));
}

// A save that fails half way says how many slips were saved before it. The folder takes no new file; the first
// giver's file may still be changed where it stands, the second giver's may not. Run as a plain user (a child that
// gives up root where the test has it), since root may write anything.
void TestSlips::unwritableFolderSaysHowManyWereSaved()
{
    SKIP_WITHOUT_CHILD_PROCESSES();
    drawAll({"Ann", "Bob", "Cid"});
    QTemporaryDir folder;
    const QList<ResultPair> results = m_window->session().results();
    const QString first = folder.filePath(results.at(0).giver + ".pdf");
    const QString blocked = folder.filePath(results.at(1).giver + ".pdf");
    writeBytes(first, "last year's");
    writeBytes(blocked, "last year's");
    const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(first, all | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(blocked, all));
    QVERIFY(QFile::setPermissions(folder.path(), all | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    const QByteArray answer = inChildProcess(
        [&]() -> QByteArray {
            m_desktop->expectFolder({"Select a folder for the slips...", {}, dialogFolder(programFolder(), true)},
                                    folder.path());
            m_desktop->expect({"Please Confirm",
                               QString("\"%1.pdf\" and 1 more of these files are already in this folder and will be "
                                       "replaced. Continue?")
                                   .arg(results.at(0).giver),
                               Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                              Desktop::Answer::Ok);
            // The reason is the system's own, as a save there gives it.
            QString reason;
            if (saveWholeFile(blocked, "x", &reason))
                return "the blocked file could be saved";
            m_desktop->expect({"Error",
                               QString("The slip for \"%1\" could not be saved as \"%2\".\n\n%3\n\n1 of the 3 "
                                       "slips was saved in %4 before this one; the rest were not saved.")
                                   .arg(results.at(1).giver, QDir::toNativeSeparators(blocked), reason,
                                        QDir::toNativeSeparators(folder.path())),
                               Desktop::Icon::Critical, Desktop::Buttons::Ok},
                              Desktop::Answer::Ok);
            trigger(m_window.get(), "mnufileslipspdf");
            return QByteArray(m_window->ResultsSaved ? "saved" : "not saved") +
                   ", prompts left: " + m_desktop->pending().join("; ").toUtf8();
        },
        -1, 65534);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(answer, QByteArray("not saved, prompts left: "));
    QVERIFY(readBytes(first).startsWith("%PDF"));
    QCOMPARE(readBytes(blocked), QByteArray("last year's"));
    QVERIFY(!QFileInfo::exists(folder.filePath(results.at(2).giver + ".pdf")));
}

// The slips hold pairs: a new file is for its owner alone, and a replaced one keeps the permissions it had.
void TestSlips::slipFilesArePrivate()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no owner-only permission bits: a file is kept private by its folder's access rights");
#endif
    drawAll({"Ann", "Bob", "Cid"});
    QTemporaryDir folder;
    writeBytes(folder.filePath("Bob.pdf"), "last year's");
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(folder.filePath("Bob.pdf"), shared));
    m_desktop->expectFolder({"Select a folder for the slips...", {}, dialogFolder(programFolder(), true)},
                            folder.path());
    m_desktop->expect({"Please Confirm", "\"Bob.pdf\" is already in this folder and will be replaced. Continue?",
                       Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Ok);
    expectSlipsSaved(3, folder.path());
    trigger(m_window.get(), "mnufileslipspdf");
    const auto own = QFile::ReadOwner | QFile::WriteOwner;
    const auto mode = [&](const QString& name) {
        return QFile::permissions(folder.filePath(name)) &
               ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser); // the user bits repeat the owner's
    };
    QCOMPARE(mode("Ann.pdf"), own);
    QCOMPARE(mode("Cid.pdf"), own);
    QCOMPARE(mode("Bob.pdf"), shared);
}

void TestSlips::nothingButAFileIsWrittenTo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("described");
    QTest::newRow("link to nothing outside") << "dangling"
                                             << "a link";
    QTest::newRow("link to a file outside") << "link"
                                            << "a link";
    QTest::newRow("link to a folder outside") << "folder link"
                                              << "a link";
    QTest::newRow("folder") << "folder"
                            << "a folder";
}

// Whatever stands at a slip's name that is not a plain file is reported before anything is written, and nothing
// lands outside the chosen folder.
void TestSlips::nothingButAFileIsWrittenTo()
{
    QFETCH(QString, kind);
    QFETCH(QString, described);
#ifdef Q_OS_WIN
    // QFile::link makes a shortcut file here, which is a file like any other, not a link the system follows.
    if (kind != "folder")
        QSKIP("links made by QFile::link are shortcut files on Windows");
#endif
    drawAll({"Ann", "Bob", "Cid"});
    QTemporaryDir top;
    QDir(top.path()).mkdir("slips");
    QDir(top.path()).mkdir("elsewhere");
    const QString folder = top.filePath("slips");
    const QString outside = top.filePath("elsewhere/target.pdf");
    const QString at = QDir(folder).filePath("Cid.pdf");
    if (kind == "link")
        writeBytes(outside, "someone else's");
    if (kind == "folder")
        QVERIFY(QDir(folder).mkdir("Cid.pdf"));
    else
        QVERIFY(QFile::link(kind == "folder link" ? top.filePath("elsewhere") : outside, at));
    m_desktop->expectFolder({"Select a folder for the slips...", {}, dialogFolder(programFolder(), true)}, folder);
    m_desktop->expect({"Error",
                       QString("\"Cid.pdf\" in %1 is %2, not a file. Slips are never written through a link or in "
                               "place of anything but a file.\n\nNo slips were saved. Move what is in the way, or "
                               "choose another folder.")
                           .arg(QDir::toNativeSeparators(folder), described),
                       Desktop::Icon::Critical, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileslipspdf");
    QVERIFY(!m_window->ResultsSaved);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"Cid.pdf"});
    const QStringList elsewhere = QDir(top.filePath("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(elsewhere, kind == "link" ? QStringList{"target.pdf"} : QStringList());
    if (kind == "link")
        QCOMPARE(readBytes(outside), QByteArray("someone else's"));
}

void TestSlips::fileNames_data()
{
    QTest::addColumn<QStringList>("givers");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << QStringList{"Ann", "Zoë Ó'Brien"} << QStringList{"Ann.pdf", "Zoë Ó'Brien.pdf"};
    QTest::newRow("climbing out") << QStringList{"../x", "..", ".", "..\\..\\y", "/etc/passwd"}
                                  << QStringList{"_x.pdf", "Giver.pdf", "Giver (2).pdf", "_.._y.pdf",
                                                 "_etc_passwd.pdf"};
    QTest::newRow("separators and reserved characters")
        << QStringList{"a/b", "a\\b", "a:b*c?d\"e<f>g|h", QString("tab\there")}
        << QStringList{"a_b.pdf", "a_b (2).pdf", "a_b_c_d_e_f_g_h.pdf", "tab_here.pdf"};
    QTest::newRow("device names") << QStringList{"CON", "con", "Lpt1", "NUL.txt", "COM10", "Connie"}
                                  << QStringList{"CON_.pdf",     "con_ (2).pdf", "Lpt1_.pdf",
                                                 "NUL_.txt.pdf", "COM10.pdf",    "Connie.pdf"};
    QTest::newRow("blanks") << QStringList{"", "   ", " Ann ", "Ann."}
                            << QStringList{"Giver.pdf", "Giver (2).pdf", "Ann.pdf", "Ann (2).pdf"};
    // A name that is a file name as it stands keeps it; the others take the numbers.
    QTest::newRow("case and numbering") << QStringList{"Ann", "ANN", "Ann (2)", "ann"}
                                        << QStringList{"Ann.pdf", "ANN (3).pdf", "Ann (2).pdf", "ann (4).pdf"};
    QTest::newRow("cleaned up after a plain name")
        << QStringList{".", "Giver", "a/b", "a_b", " Cid", "Cid"}
        << QStringList{"Giver (2).pdf", "Giver.pdf", "a_b (2).pdf", "a_b.pdf", "Cid (2).pdf", "Cid.pdf"};
    QTest::newRow("300 characters") << QStringList{QString(300, 'x'), QString(300, 'x')}
                                    << QStringList{QString(200, 'x') + ".pdf", QString(200, 'x') + " (2).pdf"};
    QTest::newRow("300 two-byte characters")
        << QStringList{QString(300, QChar(0xe9))} << QStringList{QString(100, QChar(0xe9)) + ".pdf"};
}

// Each name stays inside the folder it is joined to, and the names differ even where case does not count.
void TestSlips::fileNames()
{
    QFETCH(QStringList, givers);
    QFETCH(QStringList, names);
    const QStringList made = slipFileNames(givers);
    QCOMPARE(made, names);
    QTemporaryDir folder;
    QSet<QString> seen;
    for (const QString& name : made) {
        QCOMPARE(QFileInfo(QDir(folder.path()).filePath(name)).absolutePath(), QDir(folder.path()).absolutePath());
        QVERIFY(name.toUtf8().size() <= 255);
        QVERIFY2(!seen.contains(name.toCaseFolded()), qPrintable(name));
        seen.insert(name.toCaseFolded());
    }
}

void TestSlips::exchangeDetailsDialog()
{
    // Empty at first; OK keeps what was typed, for the next run too.
    whenModal<FrmDetails>([](FrmDetails* dialog) {
        for (auto* box : dialog->findChildren<QLineEdit*>())
            QVERIFY(box->text().isEmpty());
        QTest::keyClicks(dialog->findChild<QLineEdit*>("TxtTitle"), "Office gift exchange 2026");
        QTest::keyClicks(dialog->findChild<QLineEdit*>("TxtLimit"), "<b>20</b> euros");
        dialog->findChild<QPlainTextEdit*>("TxtNote")->setPlainText("No socks\nplease");
        dialog->findChild<QPushButton*>("CmdOK")->click();
    });
    trigger(m_window.get(), "mnueditdetails");
    const ExchangeDetails stored{"Office gift exchange 2026", "<b>20</b> euros", {}, {}, "No socks\nplease"};
    QCOMPARE(ExchangeDetails::load(programSettings()), stored);

    // Cancel changes nothing; the boxes show what is kept.
    whenModal<FrmDetails>([](FrmDetails* dialog) {
        QCOMPARE(dialog->findChild<QLineEdit*>("TxtTitle")->text(), QString("Office gift exchange 2026"));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>("TxtNote")->toPlainText(), QString("No socks\nplease"));
        dialog->findChild<QLineEdit*>("TxtTitle")->clear();
        dialog->findChild<QPushButton*>("CmdCancel")->click();
    });
    trigger(m_window.get(), "mnueditdetails");
    QCOMPARE(ExchangeDetails::load(programSettings()), stored);
}

void TestSlips::hideCommandSitsInTheViewMenu()
{
    QStringList bar;
    for (QAction* menu : m_window->menuBar()->actions())
        bar.append(menu->objectName());
    QCOMPARE(bar, QStringList({"mnfile", "mnuedit", "mnuview", "mnuhelp"}));
    auto* hide = m_window->findChild<QAction*>("mnuviewhide");
    QCOMPARE(hide->text(), QString("&Hide recipients"));
    QVERIFY(hide->isCheckable() && !hide->isChecked());
    QCOMPARE(hide->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // No other command of the window answers Ctrl+H.
    for (QAction* action : m_window->findChildren<QAction*>()) {
        if (action != hide)
            QVERIFY2(!action->shortcuts().contains(hide->shortcut()), qPrintable(action->objectName()));
    }
    // Ctrl+H, pressed in the window, switches it.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(hide->isChecked());
}

void TestSlips::maskedListAsAScreenReaderReadsIt()
{
    // Ann draws Bob; Bob is still in the giver pool, so his name must show nowhere in the results.
    m_window->session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    m_desktop->queueRandom({0.0});
    pickFirstGivers(m_window.get(), 1);
    QCOMPARE(m_window->session().results().at(0), (ResultPair{"Ann", "Bob"}));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* view = m_window->findChild<QTreeView*>("ListView1");
    const QAbstractItemModel* model = view->model();

    const auto everythingShown = [&] {
        QStringList texts = accessibleTexts(QAccessible::queryAccessibleInterface(view));
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::StatusTipRole, Qt::WhatsThisRole,
                                 Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole})
                    texts.append(model->index(row, column).data(role).toString());
            }
        }
        for (QWidget* panel : m_window->findChild<QWidget*>("StatusBar1")->findChildren<QWidget*>())
            texts += panel->toolTip() + panel->accessibleName() + panel->property("text").toString();
        return texts.join('\n');
    };
    QVERIFY2(everythingShown().contains("Bob"), "the reading must reach the recipient when it is shown");

    trigger(m_window.get(), "mnuviewhide");
    const QString shown = everythingShown();
    QVERIFY2(!shown.contains("Bob"), qPrintable(shown));
    QVERIFY(shown.contains("Ann"));
    QCOMPARE(model->index(0, 1).data().toString(), QString("\u2022 \u2022 \u2022"));
    QCOMPARE(model->index(0, 1).data(Qt::AccessibleTextRole).toString(), QString("hidden"));

    // A pair drawn while hidden comes in hidden; showing them again shows every one.
    m_window->session().selectGiver(0);
    QVERIFY(m_window->pick());
    QCOMPARE(model->index(1, 1).data().toString(), QString("\u2022 \u2022 \u2022"));
    m_desktop->expect(ShowsEveryPair, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnuviewhide");
    QCOMPARE(model->index(0, 1).data(Qt::ToolTipRole).toString(), QString("Bob"));
}

void TestSlips::hiddenChoiceIsKept()
{
    trigger(m_window.get(), "mnuviewhide");
    QCOMPARE(programSettings().GetSetting("Options", "Hide recipients", "<none>"), QString("1"));
    {
        Form2 next;
        next.Form_Load();
        QVERIFY(next.recipientsHidden());
        next.session().enterNames({"Ann", "Bob", "Cid"});
        pickFirstGivers(&next, 1);
        QCOMPARE(next.findChild<QTreeView*>("ListView1")->model()->index(0, 1).data().toString(),
                 QString("\u2022 \u2022 \u2022"));
        next.ResultsSaved = true;
    }
    trigger(m_window.get(), "mnuviewhide");
    QCOMPARE(programSettings().GetSetting("Options", "Hide recipients", "<none>"), QString("0"));
    Form2 after;
    after.Form_Load();
    QVERIFY(!after.recipientsHidden());
}

void TestSlips::showingEveryPairAsksFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("save") << "mnufilesave";
    QTest::newRow("print") << "mnufileprint";
}

void TestSlips::showingEveryPairAsksFirst()
{
    QFETCH(QString, command);
    drawAll({"Ann", "Bob", "Cid"});
    trigger(m_window.get(), "mnuviewhide");
    // Cancel: no file dialog, no printer (either would be a prompt the script does not expect).
    m_desktop->expect(ShowsEveryPair, Desktop::Answer::Cancel);
    trigger(m_window.get(), qPrintable(command));
    QVERIFY(!m_window->ResultsSaved);

    // OK goes on as the command always does.
    m_desktop->expect(ShowsEveryPair, Desktop::Answer::Ok);
    if (command == "mnufilesave")
        m_desktop->expectSaveFile({"Select file name...", nameFilters("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
                                   dialogFolder(programFolder(), true)},
                                  QString());
    else
        m_desktop->expect({"Please Confirm",
                           "No printer is set up on this computer. Save the results as a PDF file instead?",
                           Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                          Desktop::Answer::Cancel);
    trigger(m_window.get(), qPrintable(command));
    QVERIFY(!m_window->ResultsSaved);
}

void TestSlips::deleteMessagesNameNoPartner_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pairQuestion");
    QTest::addColumn<Desktop::Answer>("answer");
    QTest::addColumn<QString>("alert");
    // Ann has drawn Bob: Bob is still a giver, Ann still a recipient.
    QTest::newRow("shown, giver pool") << false << "mnueditgiverdel"
                                       << "Bob" << false << Desktop::Answer::Ok
                                       << "Bob has already been picked by Ann. Ann will be returned to the giver pool.";
    // Ann would come back into the giver pool in sight, so it is asked first.
    QTest::newRow("hidden, giver pool")
        << true << "mnueditgiverdel"
        << "Bob" << true << Desktop::Answer::Ok
        << "Bob has already been picked. Whoever drew Bob will be returned to the giver pool.";
    QTest::newRow("hidden, giver pool, declined") << true << "mnueditgiverdel"
                                                  << "Bob" << true << Desktop::Answer::Cancel << QString();
    // Bob goes back into the masked recipient pool: nothing shows.
    QTest::newRow("hidden, recipient pool")
        << true << "mnueditrecipdel"
        << "Ann" << false << Desktop::Answer::Ok
        << "Ann has already picked a name. It will be returned to the recipient pool.";
}

void TestSlips::deleteMessagesNameNoPartner()
{
    QFETCH(bool, hidden);
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(bool, pairQuestion);
    QFETCH(Desktop::Answer, answer);
    QFETCH(QString, alert);
    m_window->session().enterNames({"Ann", "Bob", "Cid"});
    m_desktop->queueRandom({0.0});
    pickFirstGivers(m_window.get(), 1);
    if (hidden)
        trigger(m_window.get(), "mnuviewhide");
    if (command == "mnueditgiverdel")
        m_window->session().selectGiver(int(m_window->session().givers().indexOf(name)));
    else
        m_window->session().selectRecipient(int(m_window->session().recipients().indexOf(name)));
    m_desktop->expect({"Confirm Delete",
                       "Delete \"" + name + "\" from participant list? (Will also be deleted from results if found.)",
                       Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Ok);
    if (pairQuestion)
        m_desktop->expect(
            {"Please Confirm", "This shows a pair. Continue?", Desktop::Icon::Question, Desktop::Buttons::OkCancel},
            answer);
    if (!alert.isEmpty())
        m_desktop->expect({"Alert", alert, Desktop::Icon::Information, Desktop::Buttons::Ok}, Desktop::Answer::Ok);
    trigger(m_window.get(), qPrintable(command));
    QCOMPARE(m_window->session().results().isEmpty(), answer == Desktop::Answer::Ok);
    QCOMPARE(m_window->session().givers().contains(name), answer != Desktop::Answer::Ok);
}

// While hidden, the recipient pool tells how many names are left in the hat and never which, to the eye and to a
// screen reader; a pick, a return or Return all changes only the count.
void TestSlips::recipientPoolShowsOnlyHowManyAreLeft()
{
    const QStringList names = {"Ann", "Bob", "Cid", "Dee"};
    m_window->session().enterNames(names);
    m_window->session().selectRecipient(2);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* pool = m_window->findChild<QListView*>("List2");
    const auto poolTexts = [&] {
        QStringList texts = accessibleTexts(QAccessible::queryAccessibleInterface(pool));
        for (int row = 0; row < pool->model()->rowCount(); ++row) {
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole})
                texts.append(pool->model()->index(row, 0).data(role).toString());
        }
        return texts.join('\n');
    };
    const auto showsNoName = [&](const char* step) {
        const QString shown = poolTexts();
        for (const QString& name : names)
            QVERIFY2(!shown.contains(name), qPrintable(QString(step) + ": " + shown));
    };
    QVERIFY(poolTexts().contains("Cid"));

    trigger(m_window.get(), "mnuviewhide");
    QCOMPARE(pool->model()->rowCount(), 1);
    QCOMPARE(pool->model()->index(0, 0).data().toString(), QString("4 names left in the hat"));
    QCOMPARE(pool->accessibleName(), QString("Recipient pool"));
    // A name selected before would stay in reach of the pool's commands.
    QCOMPARE(m_window->session().selectedRecipient(), -1);
    QVERIFY(!m_window->findChild<QAction*>("mnueditrecipdel")->isEnabled());
    showsNoName("hidden");

    m_window->session().selectGiver(0);
    QVERIFY(m_window->pick());
    QCOMPARE(pool->model()->index(0, 0).data().toString(), QString("3 names left in the hat"));
    showsNoName("after a pick");

    // Returning a pair shows nothing: its giver was in sight already, its recipient goes back into the hat.
    m_window->session().selectResult(0);
    m_desktop->expect(
        {"Please Confirm", "Return selected names to the pools?", Desktop::Icon::Question, Desktop::Buttons::OkCancel},
        Desktop::Answer::Ok);
    trigger(m_window.get(), "mnueditselback");
    QCOMPARE(pool->model()->index(0, 0).data().toString(), QString("4 names left in the hat"));
    showsNoName("after a return");
    QVERIFY(m_window->AutoPickAll().completed);
    QCOMPARE(pool->model()->index(0, 0).data().toString(), QString("No names left in the hat"));
    m_desktop->expect(
        {"Please Confirm", "Return all names to the pools?", Desktop::Icon::Question, Desktop::Buttons::OkCancel},
        Desktop::Answer::Ok);
    trigger(m_window.get(), "mnueditallback");
    showsNoName("after Return all");

    // Shown again, the pool lists its names and selects through the session as before.
    trigger(m_window.get(), "mnuviewhide");
    QCOMPARE(pool->model()->rowCount(), 4);
    QCOMPARE(pool->selectionModel(), m_window->session().recipientSelection());
    pool->setCurrentIndex(pool->model()->index(1, 0));
    QCOMPARE(m_window->session().selectedRecipient(), 1);
}

void TestSlips::showingTheRecipientsAgainAsks()
{
    auto* hide = m_window->findChild<QAction*>("mnuviewhide");
    auto* results = m_window->findChild<QTreeView*>("ListView1")->model();
    // Nothing drawn: nothing to give away, nothing asked.
    trigger(m_window.get(), "mnuviewhide");
    trigger(m_window.get(), "mnuviewhide");
    QVERIFY(!hide->isChecked());

    trigger(m_window.get(), "mnuviewhide");
    drawAll({"Ann", "Bob", "Cid"});
    m_desktop->expect(ShowsEveryPair, Desktop::Answer::Cancel);
    trigger(m_window.get(), "mnuviewhide");
    QVERIFY(hide->isChecked() && m_window->recipientsHidden());
    QCOMPARE(results->index(0, 1).data().toString(), QString("\u2022 \u2022 \u2022"));
    QCOMPARE(m_window->findChild<QListView*>("List2")->model()->rowCount(), 1);
    QCOMPARE(programSettings().GetSetting("Options", "Hide recipients", "<none>"), QString("1"));

    m_desktop->expect(ShowsEveryPair, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnuviewhide");
    QVERIFY(!hide->isChecked());
    QCOMPARE(results->index(0, 1).data().toString(), m_window->session().results().at(0).recipient);
    QCOMPARE(programSettings().GetSetting("Options", "Hide recipients", "<none>"), QString("0"));
}

// The draw's candidates (the names a giver could draw) have no list in the window, seen or unseen, that a screen
// reader could walk.
void TestSlips::candidateListIsNotInTheWindow()
{
    m_window->session().enterNames({"Ann", "Bob", "Cid"});
    pickFirstGivers(m_window.get(), 1);
    QVERIFY(!m_window->session().candidates().isEmpty());
    QStringList lists;
    for (const QAbstractItemView* view : m_window->findChildren<QAbstractItemView*>()) {
        if (qobject_cast<const QHeaderView*>(view))
            continue;
        lists.append(view->objectName());
        QVERIFY(view->model() != m_window->session().candidateModel());
    }
    lists.sort();
    QCOMPARE(lists, QStringList({"Combo1", "List2", "ListView1"}));
}

void TestSlips::printSlipsIntoPdf(const QString& path)
{
    m_desktop->expect(SlipPdfOffer, Desktop::Answer::Ok);
    m_desktop->expectSaveFile(
        {"Select file name...", nameFilters(PdfFilter), dialogFolder(programFolder(), true), "pdf"}, path);
    trigger(m_window.get(), "mnufileslips");
}

QTEST_MAIN(TestSlips)
#include "tst_slips.moc"
