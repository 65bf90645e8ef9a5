// Printing through a real CUPS server, started privately by the test: what the print system receives, refuses and
// never sees.

#include "PrivateCups.h"
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form2.h"
#include "platform/QtDesktop.h"
#include "printing/PrintServerWait.h"
#include "printing/Printer.h"
#include "printing/SystemPrinters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace
{

const QString Queue = QStringLiteral("Tinselpick_Test");
const QString OtherQueue = QStringLiteral("Tinselpick_Other");

// Jobs the server holds for `queue`: `which` is CUPS_WHICHJOBS_ALL or CUPS_WHICHJOBS_COMPLETED.
int jobs(const QString& queue, int which)
{
    cups_job_t* list = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue.toUtf8().constData(), 0, which);
    cupsFreeJobs(count, list);
    return count;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Passes everything on to a real printer, and runs `onFirstText` once, when the first text is printed: the moment
// a user would press Cancel in the progress dialog.
class InterruptedPrinter : public Printer
{
public:
    InterruptedPrinter(std::unique_ptr<Printer> inner, std::function<void()> onFirstText, int* aborted)
        : m_inner(std::move(inner)), m_onFirstText(std::move(onFirstText)), m_aborted(aborted)
    {
    }

    bool startDoc() override { return m_inner->startDoc(); }
    float textWidth(const QString& text) const override { return m_inner->textWidth(text); }
    float textHeight(const QString& text) const override { return m_inner->textHeight(text); }
    void line(float x1, float y1, float x2, float y2) override { m_inner->line(x1, y1, x2, y2); }
    void rectangle(float x1, float y1, float x2, float y2) override { m_inner->rectangle(x1, y1, x2, y2); }
    float pageHeight() const override { return m_inner->pageHeight(); }
    float pageWidth() const override { return m_inner->pageWidth(); }
    bool finishDoc() override { return m_inner->finishDoc(); }
    bool endDoc() override { return m_inner->endDoc(); }
    void setDocumentTitle(const QString& title) override { m_inner->setDocumentTitle(title); }
    void expectTexts(const QStringList& texts) override { m_inner->expectTexts(texts); }
    QString destination() const override { return m_inner->destination(); }
    QString errorString() const override { return m_inner->errorString(); }
    bool cancelled() const override { return m_inner->cancelled(); }
    QString heldReason() const override { return m_inner->heldReason(); }
    void abortDoc() override
    {
        ++*m_aborted;
        m_inner->abortDoc();
    }

protected:
    void drawText(float x, float y, const QString& text) override
    {
        m_inner->setCurrentX(x);
        m_inner->setCurrentY(y);
        m_inner->print(text);
        if (m_onFirstText)
            std::exchange(m_onFirstText, {})();
    }
    float lineHeight() const override { return m_inner->textHeight(QStringLiteral("X")); }
    bool startPage() override { return m_inner->newPage(); }

private:
    std::unique_ptr<Printer> m_inner;
    std::function<void()> m_onFirstText;
    int* m_aborted;
};

} // namespace

class TestCupsPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void theSystemsPrinters();
    void jobArrivesWhole();
    void slipsArriveWhole_data();
    void slipsArriveWhole();
    void refusedJobIsAnError();
    void cancelSendsNoJob();
    void serverThatIsGoneIsAnError();
    void frozenServer_data();
    void frozenServer();
    void stoppedQueueIsNotPrinted();
    void printerChooserOffersOnlyPrinters();

private:
    // `count` participants, all drawn.
    void drawAll(int count);
    // Runs `command`, which must mark the results saved, and waits until the queue has completed its job; `file`
    // is then the job as the queue received it.
    void printAndWait(const char* command, QString* file);

    std::unique_ptr<PrivateCups> m_cups;
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
};

void TestCupsPrint::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    switchOffStartupScreen();
    if (PrivateCups::scheduler().isEmpty())
        QSKIP("cupsd is not installed (Debian: cups); scripts/setup.sh installs it");
    m_cups = std::make_unique<PrivateCups>();
    QString error;
    QVERIFY2(m_cups->start(&error), qPrintable(error));
}

void TestCupsPrint::init()
{
    // Fresh queues, neither of them the default.
    QString error;
    QVERIFY2(m_cups->addQueue(Queue, &error), qPrintable(error));
    QVERIFY2(m_cups->addQueue(OtherQueue, &error), qPrintable(error));
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_desktop->setPrinters([] { return SystemPrinters::defaultPrinter(); });
    m_window = std::make_unique<Form2>();
    m_window->Form_Load();
}

void TestCupsPrint::cleanup()
{
    const QStringList pending = m_desktop->pending();
    m_window->ResultsSaved = true; // no exit question on the way out
    m_window.reset();
    m_desktop.reset();
    QVERIFY2(pending.isEmpty(), qPrintable(pending.join("; ")));
}

void TestCupsPrint::cleanupTestCase()
{
    m_cups.reset();
}

void TestCupsPrint::drawAll(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("Participant %1").arg(i));
    m_window->session().enterNames(names);
    QVERIFY(m_window->AutoPickAll().completed);
}

void TestCupsPrint::printAndWait(const char* command, QString* file)
{
    const int before = jobs(Queue, CUPS_WHICHJOBS_COMPLETED);
    trigger(m_window.get(), command);
    QVERIFY(m_window->ResultsSaved);
    QTRY_COMPARE_WITH_TIMEOUT(jobs(Queue, CUPS_WHICHJOBS_COMPLETED), before + 1, 30000);
    *file = m_cups->jobFile(Queue);
}

void TestCupsPrint::theSystemsPrinters()
{
    // Printers, but none the default: there is no default printer to use, and yet printers are installed.
    QVERIFY(!SystemPrinters::defaultPrinter());
    QVERIFY(SystemPrinters::anyInstalled());
    const auto chosen = SystemPrinters::open(OtherQueue);
    QVERIFY(chosen);
    QCOMPARE(chosen->destination(), OtherQueue);
    QVERIFY(!SystemPrinters::open(QStringLiteral("No_Such_Queue")));

    QString error;
    QVERIFY2(m_cups->makeDefault(Queue, &error), qPrintable(error));
    const auto printer = SystemPrinters::defaultPrinter();
    QVERIFY(printer);
    QCOMPARE(printer->destination(), Queue);
}

void TestCupsPrint::jobArrivesWhole()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QString error;
    QVERIFY2(m_cups->makeDefault(Queue, &error), qPrintable(error));
    drawAll(60);
    QString file;
    printAndWait("mnufileprint", &file);
    QVERIFY(!file.isEmpty());

    // Every pair, in order, over as many pages as it took, each page under its own header, on the queue's paper.
    const QString info = run("pdfinfo", {file});
    QVERIFY2(info.contains("(A5)"), qPrintable(info));
    QStringList rows;
    int headers = 0;
    for (const QString& line : run("pdftotext", {"-layout", file, "-"}).split('\n', Qt::SkipEmptyParts)) {
        const QString row = line.simplified();
        if (row == "Giver Recipient")
            ++headers;
        else if (!row.isEmpty())
            rows.append(row);
    }
    QStringList expected;
    for (const ResultPair& pair : m_window->session().results())
        expected.append(pair.giver + ' ' + pair.recipient);
    QCOMPARE(rows, expected);
    QVERIFY2(headers >= 2, qPrintable(QString::number(headers)));
    QVERIFY2(info.contains(QStringLiteral("Pages:           %1").arg(headers)), qPrintable(info));
}

// Slips of plain names go to the queue as a PDF written directly, the others through Qt's PDF writer; either way the
// job holds every slip, on the queue's paper.
void TestCupsPrint::slipsArriveWhole_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("producer");
    QTest::newRow("plain names") << QStringList{"Ann", "Bob", "Zoë", "Владимир", "Γιάννης", "Dee (Dorothy)"}
                                 << "Tinselpick";
    QTest::newRow("names a plain PDF cannot set")
        << QStringList{"Ann", "Bob", QString("דוד"), QString("Cid 😀")} << "Qt " QT_VERSION_STR;
}

void TestCupsPrint::slipsArriveWhole()
{
    QFETCH(QStringList, names);
    QFETCH(QString, producer);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QString error;
    QVERIFY2(m_cups->makeDefault(Queue, &error), qPrintable(error));
    m_window->session().enterNames(names);
    QVERIFY(m_window->AutoPickAll().completed);
    QString file;
    printAndWait("mnufileslips", &file);
    QVERIFY(!file.isEmpty());

    const QString info = run("pdfinfo", {file});
    QVERIFY2(info.contains("(A5)"), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Producer: +" + QRegularExpression::escape(producer))), qPrintable(info));
    const QString text = run("pdftotext", {file, "-"}).simplified();
    QCOMPARE(text.count("you are giving a gift"), names.size());
    for (const ResultPair& pair : m_window->session().results()) {
        if (std::all_of(pair.giver.cbegin(), pair.giver.cend(), [](QChar c) { return c.unicode() < 0x0590; }))
            QVERIFY2(text.contains("For " + pair.giver), qPrintable(text));
    }
}

void TestCupsPrint::refusedJobIsAnError()
{
    QString error;
    QVERIFY2(m_cups->makeDefault(Queue, &error), qPrintable(error));
    QVERIFY2(m_cups->reject(Queue, "Out of paper", &error), qPrintable(error));
    drawAll(5);

    // The reason is CUPS's own; find out what it says for this queue.
    const auto probe = SystemPrinters::defaultPrinter();
    QVERIFY(probe && probe->startDoc());
    QVERIFY(!probe->endDoc());
    const QString reason = probe->errorString();
    QVERIFY(!reason.isEmpty());
    // The operator's own reason comes with it.
    QVERIFY2(reason.contains("Out of paper"), qPrintable(reason));

    const int before = jobs(Queue, CUPS_WHICHJOBS_ALL);
    m_desktop->expect({"Error", "The results could not be printed on \"" + Queue + "\".\n\n" + reason,
                       Desktop::Icon::Critical, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileprint");
    QVERIFY(!m_window->ResultsSaved);
    QCOMPARE(jobs(Queue, CUPS_WHICHJOBS_ALL), before);
}

void TestCupsPrint::cancelSendsNoJob()
{
    QString error;
    QVERIFY2(m_cups->makeDefault(Queue, &error), qPrintable(error));
    drawAll(300);
    int aborted = 0;
    m_desktop->setPrinters([this, &aborted]() -> std::unique_ptr<Printer> {
        return std::make_unique<InterruptedPrinter>(
            SystemPrinters::defaultPrinter(),
            [this] {
                if (auto* progress = m_window->findChild<QProgressDialog*>("PrintProgress"))
                    progress->cancel();
            },
            &aborted);
    });
    const int before = jobs(Queue, CUPS_WHICHJOBS_ALL);
    trigger(m_window.get(), "mnufileprint");

    QVERIFY(!m_window->ResultsSaved);
    QCOMPARE(aborted, 1);
    QCOMPARE(jobs(Queue, CUPS_WHICHJOBS_ALL), before);
    QVERIFY(!QFile::exists(m_cups->jobFile(Queue)));
}

// A default queue whose server has gone: an error that says so, not an offer to save a PDF as if there were no
// printer at all.
void TestCupsPrint::serverThatIsGoneIsAnError()
{
    PrivateCups gone;
    QString error;
    QVERIFY2(gone.start(&error), qPrintable(error));
    QVERIFY2(gone.addQueue(Queue, &error), qPrintable(error));
    QVERIFY2(gone.makeDefault(Queue, &error), qPrintable(error));
    gone.halt();
    drawAll(5);

    m_desktop->expect({"Error",
                       "The results could not be printed.\n\nThe print server " + gone.socket() +
                           " does not answer: " + QString::fromLocal8Bit(strerror(ECONNREFUSED)) + ".",
                       Desktop::Icon::Critical, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileprint");
    QVERIFY(!m_window->ResultsSaved);
}

void TestCupsPrint::frozenServer_data()
{
    QTest::addColumn<bool>("duringHandOver");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("before the lookup, until the time-out") << false << false;
    QTest::newRow("during the hand-over, until the time-out") << true << false;
    QTest::newRow("during the hand-over, until Cancel") << true << true;
}

// A server that takes the connection and never answers holds nothing but its own call: the time-out ends it with a
// reason that says so, and Cancel ends it at once, with nothing to tell. The server freezes before the print
// starts, or once the document is being laid out, so that the hand-over meets it frozen.
void TestCupsPrint::frozenServer()
{
    QFETCH(bool, duringHandOver);
    QFETCH(bool, cancel);
    QString error;
    QVERIFY2(m_cups->makeDefault(Queue, &error), qPrintable(error));
    drawAll(5);
    PrintServerWait::setTimeoutSeconds(cancel ? 60 : 2);
    int aborted = 0;
    if (duringHandOver) {
        m_desktop->setPrinters([this, &aborted]() -> std::unique_ptr<Printer> {
            return std::make_unique<InterruptedPrinter>(
                SystemPrinters::defaultPrinter(), [this] { m_cups->freeze(); }, &aborted);
        });
    } else {
        m_cups->freeze();
    }
    if (cancel) {
        QTimer::singleShot(1500, m_window.get(), [this] {
            if (auto* progress = m_window->findChild<QProgressDialog*>("PrintProgress"))
                progress->cancel();
        });
    } else {
        const QString reason = duringHandOver ? "The results could not be printed on \"" + Queue +
                                                    "\".\n\nThe printer did not answer within 2 seconds."
                                              : "The results could not be printed.\n\nThe print server " +
                                                    m_cups->socket() + " did not answer within 2 seconds.";
        m_desktop->expect({"Error", reason, Desktop::Icon::Critical, Desktop::Buttons::Ok}, Desktop::Answer::Ok);
    }
    QElapsedTimer took;
    took.start();
    trigger(m_window.get(), "mnufileprint");
    const qint64 elapsed = took.elapsed();
    m_cups->thaw();
    PrintServerWait::setTimeoutSeconds(5);
    QVERIFY(!m_window->ResultsSaved);
    // Not a measure of speed: a window held by the server would come back only after minutes.
    QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
}

// A stopped queue takes the job and holds it: it is not printed yet, and the user learns why, in the operator's
// words.
void TestCupsPrint::stoppedQueueIsNotPrinted()
{
    QString error;
    QVERIFY2(m_cups->makeDefault(Queue, &error), qPrintable(error));
    QVERIFY2(m_cups->disable(Queue, "Paper jam", &error), qPrintable(error));
    drawAll(5);
    m_desktop->expect(
        {"Print",
         "The printer \"" + Queue + "\" is stopped: Paper jam. The results will print when it is started again.",
         Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
        Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileprint");
    QVERIFY(!m_window->ResultsSaved);
}

// With printers but no default, the user picks one from the list, and that is all the choice there is: a dialog
// that offered copies or pages would promise what the job never carries.
void TestCupsPrint::printerChooserOffersOnlyPrinters()
{
    // The list is asked of the server before the dialog opens, so the steps wait for the dialog itself.
    const auto whenChooserOpens = [](std::function<void(QInputDialog*)> step) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, step] {
            if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                poll->deleteLater();
                poll->stop();
                step(dialog);
            }
        });
        poll->start(10);
    };
    QtDesktop desktop;
    QStringList offered;
    whenChooserOpens([&offered](QInputDialog* dialog) {
        offered = dialog->comboBoxItems();
        dialog->setTextValue(OtherQueue);
        dialog->accept();
    });
    const auto chosen = desktop.choosePrinter(nullptr);
    QVERIFY(offered.contains(Queue) && offered.contains(OtherQueue));
    QVERIFY(chosen);
    QCOMPARE(chosen->destination(), OtherQueue);

    whenChooserOpens([](QInputDialog* dialog) { dialog->reject(); });
    QVERIFY(!desktop.choosePrinter(nullptr));
}

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
