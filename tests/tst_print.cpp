/*
 * Tests the results-table layout and the print command. Layout tests build a two-column model with
 * results() and lay it out on a RecordingPrinter with fixed metrics. They then compare the
 * operations it logged with positions worked out by hand. Command tests draw names with drawn(),
 * install a printer factory with usePrinter (or none, so that the PDF offer appears) and script
 * every message and file dialog. They then trigger "mnufileprint" and check ResultsSaved, the
 * shared log and the remembered folder. The PDF tests write real files and read them back with
 * poppler tools, and are skipped when those tools are missing.
 */
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "files/Module2.h"
#include "files/TextFiles.h"
#include "forms/Form2.h"
#include "platform/ProgramFolder.h"
#include "printing/PaintPrinter.h"
#include "printing/PrintListView.h"
#include "printing/Printer.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace
{

// A printer that writes down what it is asked to draw. Every character is 100 twips wide and every line 240 high,
// so each position of a layout can be worked out by hand.
class RecordingPrinter : public Printer
{
public:
    // Held through a shared_ptr so the test can still read it after the command has destroyed the
    // printer; ops has one line per logged call, and aborted and ended count the calls to abortDoc
    // and endDoc.
    struct Log {
        QStringList ops;
        int aborted = 0;
        int ended = 0;
    };

    explicit RecordingPrinter(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    // 15840 twips is eleven inches at 1440 twips per inch.
    float height = 15840; // eleven inches
    // With an infinite width the layout never has to narrow a column; wideTableFitsThePage sets a
    // real width.
    float width = std::numeric_limits<float>::infinity();
    QString name;
    // Returned by errorString, which is how printerFailures gets it into the expected message.
    QString reason;
    // Each refuse flag makes the matching call return false, after that call has been logged.
    bool refuseStart = false;
    bool refusePage = false;
    bool refuseFinish = false;
    bool refuseEnd = false;
    // What the printer's system says after the document ended: held (with words), or nothing at all.
    QString held;
    // False stands for a spooler that took the job but reports nothing about it afterwards.
    bool outcomeKnownAfterEnd = true;
    // Runs whenever a text is printed, and whenever one is measured.
    std::function<void()> onText;
    std::function<void()> onMeasure;
    // Runs when the document is finished, before it is handed over.
    std::function<void()> onFinish;

    bool startDoc() override
    {
        // Logged before the refusal is returned, so a refused start still shows up as "start".
        m_log->ops.append(QStringLiteral("start"));
        return !refuseStart;
    }
    float textWidth(const QString& text) const override
    {
        if (onMeasure)
            onMeasure();
        // Width counts UTF-16 code units, so "Giver" measures 500 and a character outside the
        // basic plane measures 200.
        return 100.0f * float(text.size());
    }
    float textHeight(const QString&) const override { return 240; }
    void line(float x1, float y1, float x2, float y2) override
    {
        m_log->ops.append(QStringLiteral("line %1,%2 %3,%4").arg(x1).arg(y1).arg(x2).arg(y2));
    }
    void rectangle(float x1, float y1, float x2, float y2) override
    {
        m_log->ops.append(QStringLiteral("rect %1,%2 %3,%4").arg(x1).arg(y1).arg(x2).arg(y2));
    }
    float pageHeight() const override { return height; }
    float pageWidth() const override { return width; }
    QString destination() const override { return name; }
    QString errorString() const override { return reason; }
    bool finishDoc() override
    {
        m_log->ops.append(QStringLiteral("finish"));
        // The hook runs after "finish" is logged and before the refusal decides the result, so a
        // cancel made from it happens while the document is finishing.
        if (onFinish)
            onFinish();
        return !refuseFinish;
    }
    bool endDoc() override
    {
        // Kept apart from ops so tests can check that a document was handed over once, or never.
        ++m_log->ended;
        m_log->ops.append(QStringLiteral("end"));
        return !refuseEnd;
    }
    // Only counts and logs no op, so tests see an abort only through aborted.
    void abortDoc() override { ++m_log->aborted; }
    QString heldReason() const override { return held; }
    bool outcomeKnown() const override { return outcomeKnownAfterEnd; }

protected:
    void drawText(float x, float y, const QString& text) override
    {
        // Each text becomes "text x,y string"; texts() pulls the string back out.
        m_log->ops.append(QStringLiteral("text %1,%2 %3").arg(x).arg(y).arg(text));
        if (onText)
            onText();
    }
    float lineHeight() const override { return 240; }
    bool startPage() override
    {
        // A "page" op marks the start of each page after the first, which is where
        // tallTableGoesOnOverPages splits the log.
        m_log->ops.append(QStringLiteral("page"));
        return !refusePage;
    }

private:
    std::shared_ptr<Log> m_log;
};

std::unique_ptr<QStandardItemModel> results(const QList<QStringList>& pairs)
{
    // The captions are the header texts printed first, so they count towards the column widths.
    auto model = std::make_unique<QStandardItemModel>(0, 2);
    model->setHorizontalHeaderLabels({QStringLiteral("Giver"), QStringLiteral("Recipient")});
    for (const QStringList& pair : pairs)
        model->appendRow({new QStandardItem(pair.at(0)), new QStandardItem(pair.at(1))});
    return model;
}

// Lays the table out one inch in, as the print command does.
void layout(RecordingPrinter& printer, const QAbstractItemModel& model)
{
    // 1440 twips is one inch, so the frame's corner sits at 1440,1440.
    printer.setCurrentX(1440);
    printer.setCurrentY(1440);
    QVERIFY(PrintListView(printer, model));
}

QByteArray readBytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList texts(const QStringList& ops)
{
    QStringList found;
    for (const QString& op : ops) {
        // Everything after the second space is the text, so a name with spaces such as "Ann Lee"
        // comes back whole.
        if (op.startsWith(QLatin1String("text ")))
            found.append(op.section(QLatin1Char(' '), 2));
    }
    return found;
}

// Asked while names are still unpicked; a Cancel stops the command before any printer is made.
const Desktop::Message PrintQuestion{"Please Confirm",
                                     "All names have not been picked yet. Are you sure you want to print the results?",
                                     Desktop::Icon::Question, Desktop::Buttons::OkCancel};
// Offered when the desktop has no printer; OK leads on to the save dialog.
const Desktop::Message PdfOffer{"Please Confirm",
                                "No printer is set up on this computer. Save the results as a PDF file instead?",
                                Desktop::Icon::Question, Desktop::Buttons::OkCancel};
Desktop::Message printError(const QString& text)
{
    return {"Error", text, Desktop::Icon::Critical, Desktop::Buttons::Ok};
}
// Pipe-separated description and pattern pairs, passed through nameFilters to build the expected
// save dialog.
const QString PdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The layout, on a recording printer.
    void twoPairsGeometry();
    void columnWidths_data();
    void columnWidths();
    void fitTextToWidth_data();
    void fitTextToWidth();
    void tallTableGoesOnOverPages_data();
    void tallTableGoesOnOverPages();
    void layoutStops_data();
    void layoutStops();
    void wideTableFitsThePage_data();
    void wideTableFitsThePage();

    // The command.
    void questionWhileNamesAreLeft_data();
    void questionWhileNamesAreLeft();
    void printerFailures_data();
    void printerFailures();
    void printWithoutAnOutcome_data();
    void printWithoutAnOutcome();
    void cancelFromTheProgress_data();
    void cancelFromTheProgress();
    void printersWithoutADefault_data();
    void printersWithoutADefault();
    void noPrinterDeclined_data();
    void noPrinterDeclined();
    void noPrinterSavesPdf();
    void unwritablePdfIsAnError();
    void noCharacterLeftOutOfAPdf();
    void pdfWithoutExtensionGetsOne();

private:
    // A session of three names in which `draws` givers have drawn.
    void drawn(int draws);
    // Every printer the desktop hands out records into m_log, configured by `setup`.
    void usePrinter(std::function<void(RecordingPrinter&)> setup = {});
    void clearSettings();

    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    std::shared_ptr<RecordingPrinter::Log> m_log;
    int m_printersMade = 0;
};

void TestPrint::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    switchOffStartupScreen();
}

void TestPrint::init()
{
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_window->Form_Load();
    m_log = std::make_shared<RecordingPrinter::Log>();
    m_printersMade = 0;
    clearSettings();
}

void TestPrint::cleanup()
{
    // Read before the window is destroyed but checked only at the end, so that a failure here
    // still lets both objects be torn down.
    const QStringList pending = m_desktop->pending();
    // Closing asks nothing once the results were printed; answer for the tests that leave them unprinted.
    m_window->ResultsSaved = true;
    // Cleared again so that no folder remembered by a PDF test reaches the next test.
    clearSettings();
    m_window.reset();
    m_desktop.reset();
    QVERIFY2(pending.isEmpty(), qPrintable(pending.join("; ")));
}

void TestPrint::clearSettings()
{
    // Only the folder the dialogs remember: the start-up screen stays switched off.
    m_window->Settings.DeleteSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"));
}

void TestPrint::drawn(int draws)
{
    m_window->session().enterNames({"Ann", "Bob", "Cid"});
    // Three zeros cover the most draws that any test asks for.
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    pickFirstGivers(m_window.get(), draws);
}

void TestPrint::usePrinter(std::function<void(RecordingPrinter&)> setup)
{
    // Called once for each printer the command asks for, so m_printersMade shows whether the
    // command got that far.
    m_desktop->setPrinters([this, setup]() -> std::unique_ptr<Printer> {
        ++m_printersMade;
        // Every printer logs into the same m_log, which outlives it.
        auto printer = std::make_unique<RecordingPrinter>(m_log);
        if (setup)
            setup(*printer);
        return printer;
    });
}

void TestPrint::twoPairsGeometry()
{
    const auto model = results({{"Ann", "Bob"}, {"Bob", "Cid"}});
    auto log = std::make_shared<RecordingPrinter::Log>();
    RecordingPrinter printer(log);
    layout(printer, *model);

    // Columns: "Giver" 500 + 240 = 740, "Recipient" 900 + 240 = 1140; the text is 240 high.
    const QStringList expected = {
        "text 1500,1500 Giver", "text 2240,1500 Recipient", "line 1440,1860 3440,1860",
        "text 1500,1980 Ann",   "text 2240,1980 Bob",       "text 1500,2340 Bob",
        "text 2240,2340 Cid",   "rect 1440,1440 3440,2700", "line 2210,1440 2210,2700",
    };
    // Texts sit 60 in and down from the corner (1500), and the header rule is at 1500 + 240 + 120
    // = 1860. Rows start 120 below it and take 360 each (1980, 2340), so the frame closes at 2700.
    // Its right edge is 1440 + 120 + 740 + 1140 = 3440, and the column line at 2210 is 30 left of
    // the second column's text.
    QCOMPARE(log->ops, expected);
}

void TestPrint::columnWidths_data()
{
    QTest::addColumn<QString>("giver");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("giverWidth");
    QTest::addColumn<int>("recipientWidth");

    // Eleven characters give 1100 + 240 = 1340, which beats the caption's 740.
    QTest::newRow("entry wider than its caption") << "Bartholomew"
                                                  << "Ann" << 1340 << 1140;
    QTest::newRow("caption wider than every entry") << "Al"
                                                    << "Jo" << 740 << 1140;
    // Twelve characters give 1440 and sixteen give 1840, both wider than their captions.
    QTest::newRow("both wider") << "Christabella"
                                << "Maximiliana Rose" << 1440 << 1840;
}

void TestPrint::columnWidths()
{
    QFETCH(QString, giver);
    QFETCH(QString, recipient);
    QFETCH(int, giverWidth);
    QFETCH(int, recipientWidth);

    const auto model = results({{"Ann", "Bob"}, {giver, recipient}});
    auto log = std::make_shared<RecordingPrinter::Log>();
    RecordingPrinter printer(log);
    layout(printer, *model);

    // The second column's text starts 1500 plus the first column's width to the right.
    QVERIFY(log->ops.contains(QStringLiteral("text %1,1500 Recipient").arg(1500 + giverWidth)));
    const int right = 1440 + 120 + giverWidth + recipientWidth;
    QVERIFY(log->ops.contains(QStringLiteral("rect 1440,1440 %1,2700").arg(right)));
    QVERIFY(log->ops.contains(QStringLiteral("line %1,1440 %1,2700").arg(1470 + giverWidth)));
    QVERIFY(log->ops.contains(QStringLiteral("text %1,2340 %2").arg(1500 + giverWidth).arg(recipient)));
}

void TestPrint::fitTextToWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("width");
    QTest::addColumn<QString>("expected");

    // "Hello" measures 500: it fits 500, loses a character at 499.9, keeps one at 150 and keeps
    // none below 100.
    QTest::newRow("narrower than the width") << "Hello" << 1000.0f << "Hello";
    QTest::newRow("exactly the width") << "Hello" << 500.0f << "Hello";
    QTest::newRow("just wider") << "Hello" << 499.9f << "Hell";
    QTest::newRow("one character left") << "Hello" << 150.0f << "H";
    QTest::newRow("nothing left") << "Hello" << 99.0f << "";
    QTest::newRow("no width") << "Hello" << 0.0f << "";
    QTest::newRow("empty text") << "" << 0.0f << "";
    // A character outside the basic plane is two code units; it goes whole, never leaving half behind.
    QTest::newRow("surrogate pair") << QString::fromUtf8("A\xF0\x9F\x8E\x81") << 250.0f << "A";
    // "A" plus the pair measures 300 and fits 350; adding "B" would make 400.
    QTest::newRow("surrogate pair kept") << QString::fromUtf8("A\xF0\x9F\x8E\x81"
                                                              "B")
                                         << 350.0f << QString::fromUtf8("A\xF0\x9F\x8E\x81");
    // 123 characters take 12300, and a 124th would need 12400.
    QTest::newRow("a name as long as a name can be") << QString(32767, 'L') << 12345.0f << QString(123, 'L');
}

void TestPrint::fitTextToWidth()
{
    QFETCH(QString, text);
    QFETCH(float, width);
    QFETCH(QString, expected);

    RecordingPrinter printer(std::make_shared<RecordingPrinter::Log>());
    QCOMPARE(FitTextToWidth(printer, text, width), expected);
}

void TestPrint::tallTableGoesOnOverPages_data()
{
    QTest::addColumn<float>("pageHeight");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");

    // Rows start 1980 down and take 360 each; they must end by the page height less the top margin of 1440.
    QTest::newRow("fits one page exactly") << 5040.0f << 4 << QList<int>{4};
    // A 5040 page leaves 3600: four rows end at 3420, while a fifth would end at 3780.
    QTest::newRow("one row over") << 5040.0f << 5 << QList<int>{4, 1};
    QTest::newRow("several pages") << 5040.0f << 10 << QList<int>{4, 4, 2};
    // Even when no row fits, each page still takes one.
    QTest::newRow("page too small for any row") << 100.0f << 3 << QList<int>{1, 1, 1};
}

void TestPrint::tallTableGoesOnOverPages()
{
    QFETCH(float, pageHeight);
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);

    QList<QStringList> pairs;
    QStringList everyText = {"Giver", "Recipient"};
    for (int i = 0; i < rows; ++i) {
        pairs.append({QStringLiteral("G%1").arg(i), QStringLiteral("R%1").arg(i)});
        everyText << pairs.last();
    }
    const auto model = results(pairs);
    auto log = std::make_shared<RecordingPrinter::Log>();
    RecordingPrinter printer(log);
    printer.height = pageHeight;
    layout(printer, *model);

    // Ops before the first "page" belong to the first page, and each "page" op opens a new list.
    const QList<QStringList> pages = [&] {
        QList<QStringList> split{{}};
        for (const QString& op : log->ops) {
            if (op == QLatin1String("page"))
                split.append(QStringList{});
            else
                split.last().append(op);
        }
        return split;
    }();
    QCOMPARE(pages.size(), rowsPerPage.size());

    QStringList printed;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QStringList& page = pages.at(p);
        // Each page: the header at the top of its frame, its rows, and a closed frame with the column line.
        QCOMPARE(page.at(0), QStringLiteral("text 1500,1500 Giver"));
        QCOMPARE(page.at(1), QStringLiteral("text 2240,1500 Recipient"));
        // The frame closes one row step below its last row, for example at 3420 after four rows.
        const QString bottom = QString::number(1980 + 360 * rowsPerPage.at(p));
        QCOMPARE(page.at(page.size() - 2), QStringLiteral("rect 1440,1440 3440,%1").arg(bottom));
        QCOMPARE(page.last(), QStringLiteral("line 2210,1440 2210,%1").arg(bottom));
        const QStringList pageTexts = texts(page);
        QCOMPARE(pageTexts.size(), 2 + 2 * rowsPerPage.at(p));
        // Later pages repeat the header, so only their rows join the texts compared with
        // everyText.
        printed << (p == 0 ? pageTexts : pageTexts.mid(2));
    }
    QCOMPARE(printed, everyText);
}

void TestPrint::layoutStops_data()
{
    QTest::addColumn<bool>("pageRefused");
    QTest::addColumn<int>("lastRowPrinted");

    // On a 100-high page only row 0 fits; the refused second page ends the layout before any
    // progress report.
    QTest::newRow("no further page") << true << 0;
    // On a page tall enough for every row, the callback's false stops the layout after row 127.
    QTest::newRow("stopped from the progress") << false << 127;
}

void TestPrint::layoutStops()
{
    QFETCH(bool, pageRefused);
    QFETCH(int, lastRowPrinted);

    QList<QStringList> pairs;
    for (int i = 0; i < 300; ++i)
        pairs.append({QStringLiteral("G%1").arg(i), QStringLiteral("R%1").arg(i)});
    const auto model = results(pairs);
    auto log = std::make_shared<RecordingPrinter::Log>();
    RecordingPrinter printer(log);
    printer.height = pageRefused ? 100 : 1e9f;
    printer.refusePage = pageRefused;
    printer.setCurrentX(1440);
    printer.setCurrentY(1440);
    QList<int> heard;
    // The callback answers false every time, asking the layout to stop; PrintListView returns
    // false when it stops early.
    QVERIFY(!PrintListView(printer, *model, [&heard](int rows) {
        heard.append(rows);
        return false;
    }));
    const QStringList printed = texts(log->ops);
    QVERIFY(printed.contains(QStringLiteral("G%1").arg(lastRowPrinted)));
    QVERIFY(!printed.contains(QStringLiteral("G%1").arg(lastRowPrinted + 1)));
    // The progress counts the 300 rows measured first, then the rows printed.
    QCOMPARE(heard, pageRefused ? QList<int>{} : QList<int>{300 + 128});
}

void TestPrint::wideTableFitsThePage_data()
{
    QTest::addColumn<QString>("giver");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<float>("pageWidth");
    QTest::addColumn<QList<int>>("widths"); // the columns' widths once fitted
    QTest::addColumn<QStringList>("row");   // the row's texts as printed

    const QString longName = QStringLiteral("Participant 2780 of the Grand Exchange");    // 38 characters
    const QString longer = QStringLiteral("Participant 2781 of the Grand Exchange, Ltd"); // 43 characters
    // The frame keeps one inch to the right edge as to the left; 60 twips inside it each way, the columns share
    // the rest. A character is 100 twips and "…" one character.
    QTest::newRow("fits: laid out as ever")
        << "Ann" << longName << 12240.0f << QList<int>{740, 4040} << QStringList{"Ann", longName};
    // A narrowed column cuts its texts in the middle: names alike in their first characters still print apart.
    QTest::newRow("the wide column narrowed")
        << "Ann" << longName + longName << 8000.0f << QList<int>{740, 4260}
        << QStringList{"Ann", (longName + longName).left(19) + "…" + (longName + longName).right(20)};
    // At 7000 the columns share 7000 - 2880 - 120 = 4000, 2000 each, and less 240 padding that
    // leaves 17 characters: 8, the ellipsis, then 8. By the same count, 12240 leaves 9240, room
    // for 740 + 4040. 8000 leaves 5000, so the wide column gets 4260 and 40 characters: 19, the
    // ellipsis, then 20.
    QTest::newRow("both narrowed alike") << longName << longer << 7000.0f << QList<int>{2000, 2000}
                                         << QStringList{longName.left(8) + "…" + longName.right(8),
                                                        longer.left(8) + "…" + longer.right(8)};
    const QString family = QStringLiteral("Maximilian Alexander von Habsburg-Lothringen");
    // Both names cut to "Maximili…" plus their last eight characters, so the different endings
    // keep them apart.
    QTest::newRow("names alike at the start print apart")
        << family + " Senior" << family + " Junior" << 7000.0f << QList<int>{2000, 2000}
        << QStringList{family.left(8) + "…" + "n Senior", family.left(8) + "…" + "n Junior"};
}

void TestPrint::wideTableFitsThePage()
{
    QFETCH(QString, giver);
    QFETCH(QString, recipient);
    QFETCH(float, pageWidth);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, row);

    const auto model = results({{giver, recipient}});
    auto log = std::make_shared<RecordingPrinter::Log>();
    RecordingPrinter printer(log);
    printer.width = pageWidth;
    layout(printer, *model);

    const QStringList printed = texts(log->ops);
    QCOMPARE(printed.mid(2), row);
    const int right = 1440 + 120 + widths.at(0) + widths.at(1);
    // A single row closes the frame at 1980 + 360 = 2340.
    QVERIFY(log->ops.contains(QStringLiteral("rect 1440,1440 %1,2340").arg(right)));
    QVERIFY(log->ops.contains(QStringLiteral("line %1,1440 %1,2340").arg(1470 + widths.at(0))));
    // The frame ends at least one inch from the page's right edge.
    QVERIFY(right <= pageWidth - 1440);
}

void TestPrint::questionWhileNamesAreLeft_data()
{
    QTest::addColumn<int>("draws");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<Desktop::Answer>("answer");
    QTest::addColumn<bool>("printed");

    // One or two draws leave names unpicked, so the question comes; three draws leave none.
    QTest::newRow("names left, Cancel") << 1 << true << Desktop::Answer::Cancel << false;
    QTest::newRow("names left, OK") << 2 << true << Desktop::Answer::Ok << true;
    QTest::newRow("all drawn: no question") << 3 << false << Desktop::Answer::Ok << true;
}

void TestPrint::questionWhileNamesAreLeft()
{
    QFETCH(int, draws);
    QFETCH(bool, asked);
    QFETCH(Desktop::Answer, answer);
    QFETCH(bool, printed);

    drawn(draws);
    usePrinter();
    const QList<ResultPair> before = m_window->session().results();
    const QStringList giversBefore = m_window->session().givers();
    if (asked)
        m_desktop->expect(PrintQuestion, answer);
    trigger(m_window.get(), "mnufileprint");

    QCOMPARE(m_window->ResultsSaved, printed);
    // The printer is made only after the question, so a Cancel means no printer was made.
    QCOMPARE(m_printersMade, printed ? 1 : 0);
    if (printed) {
        QCOMPARE(m_log->ops.first(), QStringLiteral("start"));
        QCOMPARE(m_log->ops.last(), QStringLiteral("end"));
        // The header plus one row per result, so only pairs already drawn are printed.
        QCOMPARE(texts(m_log->ops).size(), 2 + 2 * draws);
        // A printed table counts as kept: leaving asks nothing.
        QVERIFY(m_window->close());
    }
    // Printing leaves the session's results and givers as they were.
    QCOMPARE(m_window->session().results(), before);
    QCOMPARE(m_window->session().givers(), giversBefore);
}

void TestPrint::printerFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("aborted");
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");

    // A refused start or a refused end leaves aborted at 0, while a refused page or finish is
    // aborted once.
    QTest::newRow("job refused") << "start" << 0 << ""
                                 << ""
                                 << "The results could not be printed.\n\nThe printer did not accept them.";
    QTest::newRow("no further page") << "page" << 1 << ""
                                     << ""
                                     << "The results could not be printed.\n\nThe printer did not accept them.";
    QTest::newRow("document not finished") << "finish" << 1 << "Office"
                                           << "The document could not be finished."
                                           << "The results could not be printed on \"Office\".\n\nThe document could "
                                              "not be finished.";
    // The printer's name is quoted exactly as given, markup included, and its reason follows after
    // a blank line.
    QTest::newRow("document not taken, in the printer's words")
        << "end" << 0 << "Office <b>Laser</b>"
        << "The printer or class is not accepting jobs."
        << "The results could not be printed on \"Office <b>Laser</b>\".\n\nThe printer or class is not accepting "
           "jobs.";
}

void TestPrint::printerFailures()
{
    QFETCH(QString, failure);
    QFETCH(int, aborted);
    QFETCH(QString, printerName);
    QFETCH(QString, reason);
    QFETCH(QString, message);

    drawn(3);
    usePrinter([=](RecordingPrinter& printer) {
        // On a 100-high page only one row fits, so three results need further pages and a refused
        // page takes effect.
        printer.height = 100;
        printer.refuseStart = failure == "start";
        printer.refusePage = failure == "page";
        printer.refuseFinish = failure == "finish";
        printer.refuseEnd = failure == "end";
        printer.name = printerName;
        printer.reason = reason;
    });
    m_desktop->expect(printError(message), Desktop::Answer::Ok);
    m_window->findChild<QPushButton*>("Command5")->click(); // the button runs the same command

    QVERIFY(!m_window->ResultsSaved);
    QCOMPARE(m_log->aborted, aborted);
    // After a refused start nothing else is sent to the printer.
    if (failure == "start")
        QCOMPARE(m_log->ops, QStringList{"start"});
}

// A spooler that took the job but says nothing of it (Windows once the job has gone on), or holds it at a stopped
// printer: nothing counts as printed, so leaving still asks; only a held job is worth a message.
void TestPrint::printWithoutAnOutcome_data()
{
    QTest::addColumn<QString>("held");

    QTest::newRow("fate unknown") << "";
    QTest::newRow("held") << "The printer \"Office\" is paused.";
}

void TestPrint::printWithoutAnOutcome()
{
    QFETCH(QString, held);

    drawn(3);
    usePrinter([=](RecordingPrinter& printer) {
        // An empty held text also stands for the case where the outcome is not known.
        printer.held = held;
        printer.outcomeKnownAfterEnd = !held.isEmpty();
    });
    // Only a held job brings a message: the printer's own words with a note added.
    if (!held.isEmpty())
        m_desktop->expect({"Print", held + " The results will print when it is started again.",
                           Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileprint");

    // The document was handed over once and never aborted, yet ResultsSaved stays false.
    QCOMPARE(m_log->ended, 1);
    QCOMPARE(m_log->aborted, 0);
    QVERIFY(!m_window->ResultsSaved);
    m_desktop->expect({"Please Confirm", "You have results which have not been saved or printed. Exit anyway?",
                       Desktop::Icon::Exclamation, Desktop::Buttons::YesNo},
                      Desktop::Answer::No);
    // Closing still asks about unsaved results, and the answer No keeps the window open.
    QVERIFY(!m_window->close());
}

void TestPrint::cancelFromTheProgress_data()
{
    QTest::addColumn<int>("participants");
    QTest::addColumn<QString>("stage");

    QTest::newRow("while the table is measured") << 2000 << "measuring";
    QTest::newRow("while the rows go out") << 300 << "printing";
    QTest::newRow("while the document is finished") << 300 << "finishing";
}

void TestPrint::cancelFromTheProgress()
{
    QFETCH(int, participants);
    QFETCH(QString, stage);

    QStringList names;
    for (int i = 0; i < participants; ++i)
        names.append(QStringLiteral("Name %1").arg(i));
    m_window->session().enterNames(names);
    // All names are drawn, so no question comes before printing.
    QVERIFY(m_window->AutoPickAll().completed);
    // Each stage puts the cancel on the hook that runs during it.
    usePrinter([this, stage](RecordingPrinter& printer) {
        const auto cancel = [this] {
            // The cancel happens only if the progress dialog, found by object name, exists at that
            // moment.
            if (auto* progress = m_window->findChild<QProgressDialog*>("PrintProgress"))
                progress->cancel();
        };
        (stage == "measuring" ? printer.onMeasure : stage == "printing" ? printer.onText : printer.onFinish) = cancel;
    });
    trigger(m_window.get(), "mnufileprint");

    QVERIFY(!m_window->ResultsSaved);
    // A cancel at any stage aborts the document once and never ends it.
    QCOMPARE(m_log->aborted, 1);
    QCOMPARE(m_log->ended, 0);
    const qsizetype printed = texts(m_log->ops).size();
    // A cancel while measuring prints no text, a cancel while printing prints fewer texts than the
    // header and all rows, and a cancel while finishing logs nothing after "finish".
    if (stage == "measuring")
        QCOMPARE(printed, 0);
    else if (stage == "printing")
        QVERIFY(printed < 2 + 2 * participants);
    else
        QCOMPARE(m_log->ops.last(), QStringLiteral("finish"));
}

void TestPrint::printersWithoutADefault_data()
{
    QTest::addColumn<bool>("chosen");

    QTest::newRow("a printer chosen") << true;
    QTest::newRow("the dialog cancelled") << false;
}

// Printers are installed but none is the default: the user picks one in the print dialog; nobody is told there is
// no printer.
void TestPrint::printersWithoutADefault()
{
    QFETCH(bool, chosen);

    drawn(3);
    // Printers exist but none is the default, so the command goes through the print dialog instead
    // of the PDF offer.
    m_desktop->setPrintersWithoutDefault([this]() -> std::unique_ptr<Printer> {
        ++m_printersMade;
        return std::make_unique<RecordingPrinter>(m_log);
    });
    m_desktop->expectPrintDialog(chosen);
    trigger(m_window.get(), "mnufileprint");

    QCOMPARE(m_window->ResultsSaved, chosen);
    // A printer is made only once one is chosen in the dialog.
    QCOMPARE(m_printersMade, chosen ? 1 : 0);
    QCOMPARE(m_log->ended, chosen ? 1 : 0);
    // Printing never stores a folder; only a saved PDF does.
    QCOMPARE(m_window->Settings.GetSetting("Options", "Last Used Folder", "unset"), QString("unset"));
}

void TestPrint::noPrinterDeclined_data()
{
    QTest::addColumn<bool>("offerTaken");

    QTest::newRow("offer declined") << false;
    QTest::newRow("save dialog cancelled") << true;
}

void TestPrint::noPrinterDeclined()
{
    QFETCH(bool, offerTaken);

    // No printer factory is given, so the desktop has no printer and the PDF offer comes up.
    drawn(3);
    m_desktop->expect(PdfOffer, offerTaken ? Desktop::Answer::Ok : Desktop::Answer::Cancel);
    // Title, filters, starting folder from the program folder and default extension; the empty
    // answer is a cancelled dialog.
    if (offerTaken)
        m_desktop->expectSaveFile(
            {"Select file name...", nameFilters(PdfFilter), dialogFolder(programFolder(), true), "pdf"}, QString());
    trigger(m_window.get(), "mnufileprint");

    QVERIFY(!m_window->ResultsSaved);
    QCOMPARE(m_window->Settings.GetSetting("Options", "Last Used Folder", "unset"), QString("unset"));
}

void TestPrint::noPrinterSavesPdf()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("results.pdf");

    // The name with markup must come out as its literal characters.
    m_window->session().enterNames({"Ann", "Bob", "Cid", "Dora <b>Lee</b>", "Eve"});
    QVERIFY(m_window->AutoPickAll().completed);
    m_desktop->expect(PdfOffer, Desktop::Answer::Ok);
    m_desktop->expectSaveFile(
        {"Select file name...", nameFilters(PdfFilter), dialogFolder(programFolder(), true), "pdf"}, path);
    trigger(m_window.get(), "mnufileprint");

    QVERIFY(m_window->ResultsSaved);
    // The full path of the saved file is remembered.
    QCOMPARE(m_window->Settings.GetSetting("Options", "Last Used Folder", QString()), path);
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(pdftotext.waitForFinished());
    QCOMPARE(pdftotext.exitCode(), 0);
    // simplified collapses the spacing that -layout adds, so each row reads "giver recipient".
    const QStringList lines = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList rows;
    for (const QString& line : lines)
        rows.append(line.simplified());
    QStringList expected = {"Giver Recipient"};
    for (const ResultPair& pair : m_window->session().results())
        expected.append(pair.giver + ' ' + pair.recipient);
    // Drops the lines that held only whitespace before simplifying.
    rows.removeAll(QString());
    QCOMPARE(rows, expected);

    // The twips reach the page: the header starts one inch into the printable area, and the second column starts
    // 240 twips (12 points) after the widest text of the first.
    QProcess boxes;
    boxes.start("pdftotext", {"-bbox", "-l", "1", path, "-"});
    QVERIFY(boxes.waitForFinished());
    // With -bbox, pdftotext gives each word with its box in points; the pattern takes left, top,
    // right and the word itself.
    static const QRegularExpression wordBox(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    QList<QRectF> words; // left, top and right of each word; the height is of no interest
    QRectF giver, recipient;
    for (const QRegularExpressionMatch& match : wordBox.globalMatch(QString::fromUtf8(boxes.readAllStandardOutput()))) {
        const QRectF word(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                          QPointF(match.captured(3).toDouble(), match.captured(2).toDouble()));
        words.append(word);
        if (match.captured(4) == "Giver")
            giver = word;
        else if (match.captured(4) == "Recipient")
            recipient = word;
    }
    // The margins of a default high-resolution QPrinter's page layout mark where the printable
    // area begins.
    const QMarginsF margins = QPrinter(QPrinter::HighResolution).pageLayout().margins(QPageLayout::Point);
    // 1500 twips is 75 points: the one-inch offset plus the 60-twip inset.
    QVERIFY2(qAbs(giver.left() - (margins.left() + 75)) < 0.5, qPrintable(QString::number(giver.left())));
    QVERIFY2(qAbs(giver.top() - (margins.top() + 75)) < 0.5, qPrintable(QString::number(giver.top())));
    double firstColumnEnd = 0;
    // The right edge of every word left of "Recipient" belongs to the first column.
    for (const QRectF& word : words) {
        if (word.left() < recipient.left())
            firstColumnEnd = std::max(firstColumnEnd, word.right());
    }
    QVERIFY2(qAbs(recipient.left() - (firstColumnEnd + 12)) < 0.5, qPrintable(QString::number(recipient.left())));

    // The second time the dialog opens where the last file went.
    m_desktop->expect(PdfOffer, Desktop::Answer::Ok);
    // The starting folder is now that of the last file saved; the empty answer cancels.
    m_desktop->expectSaveFile({"Select file name...", nameFilters(PdfFilter), folder.path(), "pdf"}, QString());
    trigger(m_window.get(), "mnufileprint");
}

void TestPrint::unwritablePdfIsAnError()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A file in a folder that does not exist cannot be written.
    const QString path = folder.filePath("missing folder/results.pdf");

    // The reason is the system's own, as any save there gives it.
    QString reason;
    // saveWholeFile gives the system's reason for the same path, so the expected message can
    // include it word for word.
    QVERIFY(!saveWholeFile(path, "x", &reason));
    drawn(3);
    m_desktop->expect(PdfOffer, Desktop::Answer::Ok);
    m_desktop->expectSaveFile(
        {"Select file name...", nameFilters(PdfFilter), dialogFolder(programFolder(), true), "pdf"}, path);
    m_desktop->expect({"Error",
                       "The file \"" + QDir::toNativeSeparators(path) + "\" could not be saved.\n\n" + reason +
                           "\n\nAny earlier file of that name is left as it was.",
                       Desktop::Icon::Critical, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileprint");

    QVERIFY(!m_window->ResultsSaved);
    // No file is left behind, and the results still count as unsaved.
    QVERIFY(!QFile::exists(path));
}

// Colour emoji have no outline a PDF can hold as text: each goes into the page as a picture of itself, never
// silently left out, and the rest of the name stays text.
void TestPrint::noCharacterLeftOutOfAPdf()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("results.pdf");
    // Each name with the texts that must be found of it.
    const QList<QStringList> names = {
        {"Ann \U0001F381 Lee", "Ann", "Lee"},                      // a wrapped present
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467 Roe", "Roe"}, // a family: one character as seen
        {"Bob \u2603", "Bob \u2603"},                              // a snowman every text font has
        {"Zo\u00EB", "Zo\u00EB"},
    };
    QList<QStringList> pairs;
    for (const QStringList& name : names)
        pairs.append({name.at(0), "Cid"});
    const auto model = results(pairs);
    // Writes the table straight to a PDF through PaintPrinter, without going through the command.
    const auto printer = PaintPrinter::pdfFile(path);
    QVERIFY(printer->startDoc());
    QVERIFY(PrintListView(*printer, *model));
    QVERIFY(printer->endDoc());

    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Each name must give back the parts listed after it, so plain text around an emoji stays
    // extractable.
    for (const QStringList& name : names) {
        for (const QString& part : name.mid(1))
            QVERIFY2(text.contains(part), qPrintable(name.at(0) + " in: " + text));
    }
    // No character was turned into the replacement character.
    QVERIFY2(!text.contains(QChar::ReplacementCharacter), qPrintable(text));
    // The emoji are there, in their colours.
    QVERIFY(pdfShowsColour(path));
}

// The dialog itself adds ".pdf" to a name typed without an extension, before it asks about replacing a file
// (tst_filedialogs shows the real dialog doing so): what it returns is the file written, with nothing added after.
void TestPrint::pdfWithoutExtensionGetsOne()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    drawn(3);
    m_desktop->expect(PdfOffer, Desktop::Answer::Ok);
    // The dialog returns a name typed without an extension.
    m_desktop->expectSaveFile(
        {"Select file name...", nameFilters(PdfFilter), dialogFolder(programFolder(), true), "pdf"},
        folder.filePath("results"));
    trigger(m_window.get(), "mnufileprint");

    QVERIFY(m_window->ResultsSaved);
    // The PDF is written at exactly the path returned.
    QVERIFY(readBytesOf(folder.filePath("results")).startsWith("%PDF-"));
    QVERIFY(!QFile::exists(folder.filePath("results.pdf")));
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
