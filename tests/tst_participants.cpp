// Participants' details: addresses and wishes kept by name through the exchange's commands and the recovery file,
// the spreadsheet files they travel in, and the dialog of the main window.
#include "PdfText.h"
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "files/EmailAddress.h"
#include "files/Module2.h"
#include "files/ParticipantCsv.h"
#include "files/SlipFileNames.h"
#include "forms/Form2.h"
#include "forms/FrmPeople.h"
#include "forms/ParticipantImport.h"
#include "platform/ProgramFolder.h"
#include "printing/ExchangeDetails.h"
#include "printing/SlipCheck.h"
#include "printing/SlipLayout.h"
#include "recovery/RecoveryFormat.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(QList<ParticipantRow>)

namespace
{

// Builds a ParticipantDetails from (name, e-mail, wishes) triples written as UTF-8 literals, one
// set() call per triple in the given order. The result serves as the expected value in ==
// comparisons and as input to setDetails and importParticipants.
ParticipantDetails detailsOf(std::initializer_list<std::tuple<const char*, const char*, const char*>> entries)
{
    ParticipantDetails details;
    for (const auto& [name, email, wishes] : entries)
        details.set(QString::fromUtf8(name), {QString::fromUtf8(email), QString::fromUtf8(wishes)});
    return details;
}

// Compares rows on name, e-mail and wishes only, in order. The line field is left out, so the
// expected rows in the data tables need not state line numbers: {"Ann","",""} matches a read row
// whose line is 2.
bool sameRows(const QList<ParticipantRow>& a, const QList<ParticipantRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].email != b[i].email || a[i].wishes != b[i].wishes)
            return false;
    }
    return true;
}

// Renders rows as "[name|email|wishes @line]" joined by spaces, for failure messages. The
// three-string arg() fills %1 to %3 and the second arg() fills %4 with the line, which sameRows
// does not compare.
QString describe(const QList<ParticipantRow>& rows)
{
    QStringList out;
    for (const ParticipantRow& row : rows)
        out.append(QStringLiteral("[%1|%2|%3 @%4]").arg(row.name, row.email, row.wishes).arg(row.line));
    return out.join(' ');
}

// Writes the bytes to a file. QVERIFY and QCOMPARE mark the running test failed and return from
// this helper only, so the caller goes on after a failed open or a short write.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Labels and patterns alternate, separated by "|". The dialog tests pass this through nameFilters
// and expect the open and save dialogs to be handed the same three filters.
const QString SpreadsheetFilter =
    QStringLiteral("Spreadsheet Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

} // namespace

class TestParticipants : public QObject
{
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
    void csvFiles_data();
    void csvFiles();
    void csvWritesWhatItReads();
    void importAddsNamesAndFillsDetails();
    void importKeepsThePoolLimit();
    void detailsFollowRenames();
    void recoveryKeepsDetails();
    void recoveryRefusesDamagedDetails_data();
    void recoveryRefusesDamagedDetails();
    void dialogEditsDetails();
    void dialogRefusesABadAddress();
    void dialogImportsAndExports();
    void dialogImportOfAMalformedFileChangesNothing();
    void exitAsksAboutUnsavedDetails();
    void wishesLinesOfASlip();
    void onePdfPerGiverShowsTheRecipientsWishes();
    void wishesTooLongAreToldBeforePrinting();
};

// Rows for emailAddressProblem. Single bare addresses are accepted, quoted local parts and domain
// literals included. Lists, display names, surrounding blanks, a CR LF carrying a further header
// line, control characters, comments, misplaced dots, non-ASCII text and over-long input are
// refused.
void TestParticipants::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "ann@example.org" << true;
    QTest::newRow("dots and plus") << "ann.b+gifts@mail.example.co.uk" << true;
    QTest::newRow("single-label domain") << "ann@localhost" << true;
    QTest::newRow("atext signs") << "!#$%&'*+-/=?^_`{|}~@example.org" << true;
    QTest::newRow("quoted local part") << "\"ann b, jr\"@example.org" << true;
    QTest::newRow("quoted @ and escaped quote") << "\"a@b\\\"c\"@example.org" << true;
    QTest::newRow("domain literal") << "ann@[192.0.2.1]" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no @") << "ann.example.org" << false;
    QTest::newRow("nothing before @") << "@example.org" << false;
    QTest::newRow("nothing after @") << "ann@" << false;
    QTest::newRow("two addresses") << "ann@example.org, bob@example.org" << false;
    QTest::newRow("display name") << "Ann <ann@example.org>" << false;
    QTest::newRow("blank around") << " ann@example.org" << false;
    QTest::newRow("line break") << "ann@example.org\r\nBcc: eve@example.org" << false;
    QTest::newRow("control character") << QString("ann\x01@example.org") << false;
    QTest::newRow("double dot") << "ann..b@example.org" << false;
    QTest::newRow("leading dot") << ".ann@example.org" << false;
    QTest::newRow("trailing dot in domain") << "ann@example.org." << false;
    QTest::newRow("comment") << "ann(x)@example.org" << false;
    QTest::newRow("unclosed quote") << "\"ann@example.org" << false;
    QTest::newRow("non-ASCII") << "jos\u00e9@example.org" << false;
    // A 250-character local part plus "@example.org" makes 262 characters in all.
    QTest::newRow("too long") << QString(250, 'a') + "@example.org" << false;
}

// An address counts as valid when the problem text is empty. On a mismatch that text is the
// message, so a wrongly accepted address shows an empty message.
void TestParticipants::addresses()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    const QString problem = emailAddressProblem(address);
    QVERIFY2(problem.isEmpty() == valid, qPrintable(problem));
}

// Each row gives the raw file bytes, the rows expected, whether an E-mail and a Wishes column were
// found, and the exact refusal text. An empty refusal means the file is accepted; every refused
// row expects no rows at all.
void TestParticipants::csvFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<ParticipantRow>>("rows");
    QTest::addColumn<bool>("hasEmail");
    QTest::addColumn<bool>("hasWishes");
    QTest::addColumn<QString>("refusal");

    using Rows = QList<ParticipantRow>;
    QTest::newRow("plain") << QByteArray("Name,E-mail,Wishes\nAnn,ann@example.org,books\nBob,,\n")
                           << Rows{{"Ann", "ann@example.org", "books"}, {"Bob", "", ""}} << true << true << "";
    // The three leading bytes are the UTF-8 byte order mark. The reader drops it, along with the
    // CR of each CR LF.
    QTest::newRow("Excel: BOM and CR LF")
        << QByteArray("\xEF\xBB\xBFName,E-mail,Wishes\r\nAnn,ann@example.org,books\r\n")
        << Rows{{"Ann", "ann@example.org", "books"}} << true << true << "";
    // Inside quotes, a doubled quote reads as one quote and the CR LF becomes a single "\n", as
    // the expected wishes show.
    QTest::newRow("quoted commas, quotes and line breaks")
        << QByteArray("Name,E-mail,Wishes\r\n\"Smith, Ann\",ann@example.org,\"books, \"\"no\"\" chocolate\r\nor "
                      "socks\"\r\nBob,,tea\r\n")
        << Rows{{"Smith, Ann", "ann@example.org", "books, \"no\" chocolate\nor socks"}, {"Bob", "", "tea"}} << true
        << true << "";
    // Titles are matched regardless of case, and "email" is taken as the E-mail column. The Phone
    // column and its 555 are dropped.
    QTest::newRow("reordered columns, others ignored, titles in any case")
        << QByteArray("wishes,Phone,NAME,email\nbooks,555,Ann,ann@example.org\n")
        << Rows{{"Ann", "ann@example.org", "books"}} << true << true << "";
    QTest::newRow("missing detail columns")
        << QByteArray("Name\nAnn\nBob\n") << Rows{{"Ann", "", ""}, {"Bob", "", ""}} << false << false << "";
    // The empty line and the ",," row yield no row. "Ann" alone gets an empty address and empty
    // wishes, and Bob's missing third field reads as empty.
    QTest::newRow("short rows and blank rows")
        << QByteArray("Name,E-mail,Wishes\nAnn\n\n,,\nBob,bob@example.org\n")
        << Rows{{"Ann", "", ""}, {"Bob", "bob@example.org", ""}} << true << true << "";
    // The blanks around " Ann " are kept, and the field x past the header's single column is
    // dropped.
    QTest::newRow("blanks in names kept")
        << QByteArray("Name\n Ann ,x\n") << Rows{{" Ann ", "", ""}} << false << false << "";
    // Lone CR counts as a line end too. Without an E-mail column hasEmail is false while hasWishes
    // is true.
    QTest::newRow("lone CR line ends") << QByteArray("Name,Wishes\rAnn,books\rBob,tea\r")
                                       << Rows{{"Ann", "", "books"}, {"Bob", "", "tea"}} << false << true << "";
    QTest::newRow("no last line break") << QByteArray("Name\nAnn") << Rows{{"Ann", "", ""}} << false << false << "";
    QTest::newRow("a malformed quote") << QByteArray("Name,Wishes\nAnn,books\nBob,\"tea\"x\n") << Rows{} << false
                                       << false
                                       << "Line 3: a quote stands where it cannot (a field with a quote in it must be "
                                          "in quotes itself, the quote doubled).";
    QTest::newRow("a quote inside a bare field") << QByteArray("Name\nAnn\r\nB\"ob\r\n") << Rows{} << false << false
                                                 << "Line 3: a quote stands where it cannot (a field with a quote in "
                                                    "it must be in quotes itself, the quote doubled).";
    QTest::newRow("a quote never closed") << QByteArray("Name,Wishes\nAnn,books\nBob,\"tea\nand more\n") << Rows{}
                                          << false << false << "Line 3: a quoted field is never closed.";
    QTest::newRow("no Name column") << QByteArray("E-mail\nann@example.org\n") << Rows{} << false << false
                                    << "Line 1: the header row has no column \"Name\".";
    // A file holding only the byte order mark counts as empty.
    QTest::newRow("empty file") << QByteArray("\xEF\xBB\xBF") << Rows{} << false << false
                                << "The file is empty: it should start with a header row naming its columns, one of "
                                   "them \"Name\".";
    QTest::newRow("not UTF-8") << QByteArray("Name\nAnn\nJos\xE9\n") << Rows{} << false << false
                               << "Line 3: the file is not UTF-8 text.";
    QTest::newRow("a bad address") << QByteArray("Name,E-mail\nAnn,ann@example.org\nBob,bob at example\n") << Rows{}
                                   << false << false
                                   << "Line 3: \"bob at example\" is not one e-mail address. An address has the form "
                                      "name@example.org.";
    QTest::newRow("details without a name") << QByteArray("Name,E-mail\n\"Ann\nB\",x\n,bob@example.org\n") << Rows{}
                                            << false << false << "Line 2: a name is one line.";
    QTest::newRow("an address without a name, after a multi-line field")
        << QByteArray("Name,Wishes\nAnn,\"a\nb\"\n,tea\n") << Rows{} << false << false
        << "Line 4: there is an address or wishes, but no name.";
    // 1001 characters against the limit of 1000 that csvFiles passes to the reader.
    QTest::newRow("wishes too long") << "Name,Wishes\nAnn," + QByteArray(1001, 'w') + "\n"
                                     << Rows{} << false << false
                                     << "Line 2: the wishes are longer than the 1000 characters they can have.";
}

// The wishes limit is given as 1000 to match the "wishes too long" row. hasEmail and hasWishes are
// compared only for accepted files, since the refused rows all state false for both.
void TestParticipants::csvFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<ParticipantRow>, rows);
    QFETCH(bool, hasEmail);
    QFETCH(bool, hasWishes);
    QFETCH(QString, refusal);

    const ParticipantCsvReading reading = readParticipantCsv(bytes, Session::MaxNameLength, 1000);
    QCOMPARE(reading.refusal, refusal);
    QVERIFY2(sameRows(reading.rows, rows), qPrintable(describe(reading.rows)));
    if (refusal.isEmpty()) {
        QCOMPARE(reading.hasEmail, hasEmail);
        QCOMPARE(reading.hasWishes, hasWishes);
    }
}

// A round trip with rows chosen to need quoting (comma, quote, line break), blanks to keep, a
// quoted address, non-ASCII text and an emoji, and a name starting with "=".
void TestParticipants::csvWritesWhatItReads()
{
    const QList<ParticipantRow> rows = {
        {"Smith, Ann", "ann@example.org", "books\nno \"chocolate\""},
        {" Bob ", "\"b, b\"@example.org", ""},
        {"Émile 🎁", "", "a, b"},
        {"=1+2", "", ""},
    };
    const QByteArray bytes = writeParticipantCsv(rows);
    // The writer puts the byte order mark and a CR LF-ended header first. It quotes "Smith, Ann"
    // for its comma but leaves the plain address bare.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFName,E-mail,Wishes\r\n\"Smith, Ann\",ann@example.org,"));
    const ParticipantCsvReading reading = readParticipantCsv(bytes, Session::MaxNameLength, 1000);
    QCOMPARE(reading.refusal, QString());
    QVERIFY2(sameRows(reading.rows, rows), qPrintable(describe(reading.rows)));
    // The first row's wishes take two lines.
    QCOMPARE(reading.rows.at(1).line, 4);
    QCOMPARE(reading.rows.at(2).line, 5);
}

// Each call passes the current names, a count equal to the number of those names, the current
// details and a reading. Dee appears twice, which gives one added name and one repeated row.
void TestParticipants::importAddsNamesAndFillsDetails()
{
    ParticipantCsvReading reading;
    reading.hasEmail = true;
    reading.hasWishes = true;
    reading.rows = {{"Ann", "ann@new.example", ""}, {"Dee", "dee@example.org", "tea"}, {"Dee", "", "cake"}};
    const ParticipantImport import = importParticipants(
        {"Ann", "Bob"}, 2, detailsOf({{"Ann", "ann@old.example", "books"}, {"Bob", "bob@example.org", ""}}), reading);
    QCOMPARE(import.refusal, QString());
    QCOMPARE(import.added, QStringList{"Dee"});
    QCOMPARE(import.repeatedRows, 1);
    // An empty cell leaves a detail as it was; a later row's cells win.
    QVERIFY(import.details == detailsOf({{"Ann", "ann@new.example", "books"},
                                         {"Bob", "bob@example.org", ""},
                                         {"Dee", "dee@example.org", "cake"}}));

    // Without the column, its detail stays whatever the cells say.
    reading.hasEmail = false;
    const ParticipantImport noEmail =
        importParticipants({"Ann"}, 1, detailsOf({{"Ann", "ann@old.example", ""}}), reading);
    QCOMPARE(noEmail.details.emailOf("Ann"), QString("ann@old.example"));
    QCOMPARE(noEmail.details.emailOf("Dee"), QString());
}

void TestParticipants::importKeepsThePoolLimit()
{
    // 32,767 rows: read, checked and merged as the dialog does it; the names all fit into empty pools.
    QList<ParticipantRow> rows;
    // Session::MaxNames distinct names, each row a single line, written and read back at the real
    // wishes limit.
    for (int i = 0; i < Session::MaxNames; ++i)
        rows.append({QStringLiteral("Name %1").arg(i), QStringLiteral("p%1@example.org").arg(i), "books"});
    const ParticipantCsvReading reading =
        readParticipantCsv(writeParticipantCsv(rows), Session::MaxNameLength, ParticipantDetails::MaxWishesLength);
    QCOMPARE(reading.refusal, QString());
    QCOMPARE(reading.rows.size(), qsizetype(Session::MaxNames));
    QCOMPARE(reading.rows.last().line, Session::MaxNames + 1);
    // Empty pools: no names, a count of 0 and no details, so all MaxNames names are added.
    const ParticipantImport fits = importParticipants({}, 0, {}, reading);
    QCOMPARE(fits.added.size(), qsizetype(Session::MaxNames));
    QCOMPARE(fits.details.size(), qsizetype(Session::MaxNames));

    // One name already in the pools and not in the file leaves room for one name fewer: nothing is taken.
    const ParticipantImport over = importParticipants({"Zed"}, 1, detailsOf({{"Zed", "z@example.org", ""}}), reading);
    QCOMPARE(over.refusal, QString("The giver and recipient pools can hold at most 32767 names, and the 32767 new "
                                   "names in the file would take them past that. Nothing has been changed."));
    QVERIFY(over.added.isEmpty());
    QVERIFY(over.details.isEmpty());
}

void TestParticipants::detailsFollowRenames()
{
    Session session;
    // "Ann" is entered twice, so two copies of her stand. The renames below pick entries by pool
    // and position.
    session.enterNames({"Ann", "Bob", "Cid", "Ann"});
    session.setDetails(detailsOf(
        {{"Ann", "ann@example.org", "books"}, {"Bob", "bob@example.org", ""}, {"Cid", "cid@example.org", ""}}));

    // A copy of Ann still stands: the details stay with that copy's name.
    session.renameInPool(Session::Pool::Giver, 0, [](const QString&) { return QStringLiteral("Anne"); });
    QCOMPARE(session.details().emailOf("Ann"), QString("ann@example.org"));
    QCOMPARE(session.details().emailOf("Anne"), QString());
    // Bob's only copy is renamed: Bob's details go with him.
    session.renameInPool(Session::Pool::Recipient, 1, [](const QString&) { return QStringLiteral("Robert"); });
    QVERIFY(session.details().of("Bob").isEmpty());
    QCOMPARE(session.details().emailOf("Robert"), QString("bob@example.org"));
    // A rename onto a name with details of its own keeps that person's.
    session.renameInPool(Session::Pool::Giver, 2, [](const QString&) { return QStringLiteral("Robert"); });
    QCOMPARE(session.details().emailOf("Robert"), QString("bob@example.org"));
    QCOMPARE(session.details().emailOf("Cid"), QString("cid@example.org"));
    // A deleted name keeps its details, so that entering it again brings them back.
    session.deleteFromPool(Session::Pool::Giver, 1, {});
    QVERIFY(!session.givers().contains("Robert") || session.givers().count("Robert") == 1);
    QCOMPARE(session.details().emailOf("Robert"), QString("bob@example.org"));
}

void TestParticipants::recoveryKeepsDetails()
{
    RecoveryState state;
    state.givers = {"Ann", "Bob", "Cid"};
    state.recipients = state.givers;
    // Every character a name or a text may hold, line breaks and backslashes included, comes back exactly.
    state.details = detailsOf({{"Ann", "\"a\\\\b\"@example.org", "books\nno chocolate\r\n\\u0041"},
                               {"Zed (left)", "zed@example.org", ""},
                               {"Bob", "", "tea"}});
    const QByteArray text = recoveryText(state);
    // With details present the text starts with layout 2.
    QVERIFY(text.startsWith("Tinselpick recovery 2\n"));
    const RecoveryReading reading = readRecoveryText(text);
    QVERIFY2(reading.state, qPrintable(reading.error));
    QVERIFY(*reading.state == state);

    // An exchange without details is written as before, for earlier versions to read.
    state.details = {};
    // With no details the header is layout 1, and the text still reads back to an equal state.
    QVERIFY(recoveryText(state).startsWith("Tinselpick recovery 1\n"));
    QVERIFY(readRecoveryText(recoveryText(state)).state == state);
}

void TestParticipants::recoveryRefusesDamagedDetails_data()
{
    QTest::addColumn<QByteArray>("body");

    // A valid layout 2 exchange with empty pools, no results and no exclusions, ending in a blank
    // line. The rows append a details section of a "details N" line followed by name, address and
    // wishes lines per entry, or leave it out.
    const QByteArray head = "Tinselpick recovery 2\ngivers 0\nrecipients 0\nresults 0\nselected -1 -1 -1\nsaved 0\n"
                            "exclusions 0\n\n";
    QTest::newRow("no details line") << head;
    QTest::newRow("fewer entries than claimed") << head + "details 2\nAnn\na@example.org\n\n";
    QTest::newRow("an entry cut short") << head + "details 1\nAnn\na@example.org\n";
    // The entry has a name but an empty address and empty wishes.
    QTest::newRow("an empty entry") << head + "details 1\nAnn\n\n\n";
    QTest::newRow("a name twice") << head + "details 2\nAnn\na@example.org\n\nAnn\nb@example.org\n\n";
    QTest::newRow("a bad escape") << head + "details 1\nAnn\na@example.org\n\\x\n";
    // A details section is only allowed in layout 2, so the same text under layout 1 is refused.
    QTest::newRow("details in layout 1") << QByteArray(head).replace("recovery 2", "recovery 1") +
                                                "details 1\nAnn\na@example.org\n\n";
}

void TestParticipants::recoveryRefusesDamagedDetails()
{
    QFETCH(QByteArray, body);
    // Sealed with a right check (the textbook CRC-32), so that only the layout is at fault.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : std::as_const(body)) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    const RecoveryReading reading =
        readRecoveryText(body + "check " + QByteArray::number(crc ^ 0xFFFFFFFFu, 16).rightJustified(8, '0') + '\n');
    // A correct check means each row must fail on its layout alone, giving no state and the
    // Damaged refusal rather than any other kind.
    QVERIFY(!reading.state);
    QCOMPARE(reading.refusal, RecoveryReading::Refusal::Damaged);
}

void TestParticipants::dialogEditsDetails()
{
    ScriptedDesktop desktop;
    // "<b>Cid</b>" checks that a name with markup comes back from the table as its literal text.
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "<b>Cid</b>"});
    window.session().setDetails(detailsOf({{"Bob", "bob@example.org", "tea"}}));
    auto* command = window.findChild<QAction*>("mnueditpeople");
    QVERIFY(command);
    // The "&" marks the menu mnemonic.
    QCOMPARE(command->text(), QString("&Participants..."));

    // The callback is registered first because the dialog runs modally inside trigger and the
    // callback drives it from there. Selecting a row loads that person's address into Text1 and
    // wishes into Text2, and typing writes back to the selected person.
    whenModal<FrmPeople>([](FrmPeople* dialog) {
        auto* table = dialog->findChild<QTableView*>("Table1");
        auto* email = dialog->findChild<QLineEdit*>("Text1");
        auto* wishes = dialog->findChild<QPlainTextEdit*>("Text2");
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QString("E-mail"));
        QCOMPARE(table->model()->index(2, 0).data().toString(), QString("<b>Cid</b>"));
        table->setCurrentIndex(table->model()->index(1, 0));
        QCOMPARE(email->text(), QString("bob@example.org"));
        QCOMPARE(wishes->toPlainText(), QString("tea"));
        table->setCurrentIndex(table->model()->index(0, 0));
        QTest::keyClicks(email, "ann@example.org");
        wishes->setFocus();
        QTest::keyClicks(wishes, "books");
        // Return in the wishes box starts a new line. The table's wishes column shows line breaks
        // as " / ".
        QTest::keyClick(wishes, Qt::Key_Return);
        QTest::keyClicks(wishes, "no chocolate");
        QCOMPARE(table->model()->index(0, 2).data().toString(), QString("books / no chocolate"));
        // Bob's address is taken away.
        table->setCurrentIndex(table->model()->index(1, 0));
        email->selectAll();
        QTest::keyClick(email, Qt::Key_Delete);
        // OK commits the edits. Bob keeps an entry with an empty address and his wishes, and Cid,
        // never edited, gets none.
        dialog->findChild<QPushButton*>("CmdOK")->click();
    });
    trigger(&window, "mnueditpeople");
    QVERIFY(window.session().details() ==
            detailsOf({{"Ann", "ann@example.org", "books\nno chocolate"}, {"Bob", "", "tea"}}));

    // Cancel keeps the details as they were.
    whenModal<FrmPeople>([](FrmPeople* dialog) {
        auto* email = dialog->findChild<QLineEdit*>("Text1");
        // The "x" typed after Ann's address is dropped when Cancel is clicked.
        QTest::keyClicks(email, "x");
        dialog->findChild<QPushButton*>("CmdCancel")->click();
    });
    trigger(&window, "mnueditpeople");
    QCOMPARE(window.session().details().emailOf("Ann"), QString("ann@example.org"));
    VERIFY_SCRIPT_DONE(desktop);
}

void TestParticipants::dialogRefusesABadAddress()
{
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid"});
    // The alert names the person and the part of the address at fault. It is scripted before the
    // dialog opens because it appears during the OK click inside the modal callback.
    desktop.expect({"Alert",
                    "The address entered for Bob is not one e-mail address. The part after \"@\" is not a mail "
                    "domain. Correct it or remove it, then click OK again.",
                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    whenModal<FrmPeople>([](FrmPeople* dialog) {
        auto* table = dialog->findChild<QTableView*>("Table1");
        auto* email = dialog->findChild<QLineEdit*>("Text1");
        auto* check = dialog->findChild<QLabel*>("Label3");
        table->setCurrentIndex(table->model()->index(1, 0));
        QTest::keyClicks(email, "bob@example..org");
        // Checked as it is typed, and shown as typed.
        QVERIFY(!check->isHidden());
        QCOMPARE(check->textFormat(), Qt::PlainText);
        QCOMPARE(table->model()->index(1, 1).data().toString(), QString("bob@example..org"));
        table->setCurrentIndex(table->model()->index(0, 0));
        // Moving to Ann, who has no address, hides the check.
        QVERIFY(check->isHidden());
        dialog->findChild<QPushButton*>("CmdOK")->click();
        // OK with a bad address keeps the dialog open, reselects Bob's row and leaves his text as
        // typed.
        QVERIFY(dialog->isVisible());
        QCOMPARE(table->currentIndex().row(), 1);
        QCOMPARE(email->text(), QString("bob@example..org"));
        // Backspace clears the whole address, which the refusal leaves selected, so the good
        // address replaces it and the second OK closes the dialog.
        QTest::keyClick(email, Qt::Key_Backspace);
        QTest::keyClicks(email, "bob@example.org");
        dialog->findChild<QPushButton*>("CmdOK")->click();
        QVERIFY(!dialog->isVisible());
    });
    trigger(&window, "mnueditpeople");
    QCOMPARE(window.session().details().emailOf("Bob"), QString("bob@example.org"));
    VERIFY_SCRIPT_DONE(desktop);
}

void TestParticipants::dialogImportsAndExports()
{
    // The import and export buttons need spreadsheet reading, which this build may lack.
    if (!participantCsvReadable())
        QSKIP("This build reads no spreadsheet files");
    QTemporaryDir folder;
    const QString sheet = folder.filePath("people.csv");
    writeFile(sheet, "\xEF\xBB\xBFName,E-mail,Wishes\r\nAnn,ann@example.org,books\r\nDee,dee@example.org,\"tea,\r\n"
                     "cake\"\r\n");
    const QString exported = folder.filePath("out");

    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid"});
    // Last Used Folder gives the folder the open and save dialogs start in, as each scripted
    // expectation checks.
    window.Settings.SaveSetting("Options", "Last Used Folder", folder.path());
    const QStringList filters = nameFilters(SpreadsheetFilter);
    // The scripted prompts come in this order: choose a file, report the import, choose where to
    // save, confirm the save. This matches Command1_Click importing and Command2_Click exporting.
    desktop.expectOpenFile({"Select file to import...", filters, folder.path()}, sheet);
    // Two rows are read, Ann is already in the pools and Dee is new. The table shows Dee at once,
    // and the pools change only when OK is clicked.
    desktop.expect({"Import", "2 rows were read; 1 name is new and goes into the pools when you click OK.",
                    Desktop::Icon::Information, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    // "csv" is the default suffix for the save dialog; the scripted answer already carries it.
    desktop.expectSaveFile({"Select file name...", filters, folder.path(), "csv"}, exported + ".csv");
    desktop.expect({"File Saved",
                    "Participants' details were successfully saved to\r\n\r\n\"" +
                        QDir::toNativeSeparators(exported + ".csv") + "\"",
                    Desktop::Icon::Information, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    whenModal<FrmPeople>([](FrmPeople* dialog) {
        dialog->Command1_Click();
        auto* table = dialog->findChild<QTableView*>("Table1");
        QCOMPARE(table->model()->rowCount(), 4);
        QCOMPARE(table->model()->index(3, 0).data().toString(), QString("Dee"));
        dialog->Command2_Click();
        dialog->findChild<QPushButton*>("CmdOK")->click();
    });
    trigger(&window, "mnueditpeople");
    // The new name went into both pools, once, as Add Names would have put it.
    QCOMPARE(window.session().givers(), QStringList({"Ann", "Bob", "Cid", "Dee"}));
    QCOMPARE(window.session().recipients(), QStringList({"Ann", "Bob", "Cid", "Dee"}));
    QVERIFY(window.session().details() ==
            detailsOf({{"Ann", "ann@example.org", "books"}, {"Dee", "dee@example.org", "tea,\ncake"}}));
    QFile file(exported + ".csv");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The export lists every pool name, so Bob and Cid appear with empty fields. The CR LF inside
    // the imported quoted wishes was stored as "\n" and is written back as a bare LF inside
    // quotes.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFName,E-mail,Wishes\r\nAnn,ann@example.org,books\r\nBob,,\r\n"
                                        "Cid,,\r\nDee,dee@example.org,\"tea,\ncake\"\r\n"));
    VERIFY_SCRIPT_DONE(desktop);
}

void TestParticipants::dialogImportOfAMalformedFileChangesNothing()
{
    if (!participantCsvReadable())
        QSKIP("This build reads no spreadsheet files");
    QTemporaryDir folder;
    const QString sheet = folder.filePath("people.csv");
    writeFile(sheet, "Name,E-mail\nEve,eve@example.org\nFay,\"fay@example.org\n");

    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid"});
    window.session().setDetails(detailsOf({{"Ann", "ann@example.org", ""}}));
    window.Settings.SaveSetting("Options", "Last Used Folder", folder.path());
    desktop.expectOpenFile({"Select file to import...", nameFilters(SpreadsheetFilter), folder.path()}, sheet);
    desktop.expect({"Error",
                    "The file \"" + QDir::toNativeSeparators(sheet) +
                        "\" could not be read.\n\nLine 3: a quoted field is never closed.\n\nThe participants and "
                        "their details have not been changed.",
                    Desktop::Icon::Critical, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    whenModal<FrmPeople>([](FrmPeople* dialog) {
        dialog->Command1_Click();
        // The table keeps its three names after the failed import, and OK afterwards leaves pools
        // and details as they were.
        QCOMPARE(dialog->findChild<QTableView*>("Table1")->model()->rowCount(), 3);
        dialog->findChild<QPushButton*>("CmdOK")->click();
    });
    trigger(&window, "mnueditpeople");
    QCOMPARE(window.session().givers(), QStringList({"Ann", "Bob", "Cid"}));
    QVERIFY(window.session().details() == detailsOf({{"Ann", "ann@example.org", ""}}));
    VERIFY_SCRIPT_DONE(desktop);
}

void TestParticipants::exitAsksAboutUnsavedDetails()
{
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    window.session().enterNames({"Ann", "Bob", "Cid"});
    const ParticipantDetails details = detailsOf({{"Ann", "ann@example.org", ""}});
    window.session().setDetails(details);
    // Details that were set but never exported make exit ask. The answer No keeps the window open.
    desktop.expect({"Please Confirm", "You have participants' details which have not been saved. Exit anyway?",
                    Desktop::Icon::Exclamation, Desktop::Buttons::YesNo},
                   Desktop::Answer::No);
    trigger(&window, "mnufileexit");
    QVERIFY(window.isVisible());
    // Once exported, leaving asks nothing more.
    window.detailsKeptInFile(details);
    trigger(&window, "mnufileexit");
    QVERIFY(!window.isVisible());
    VERIFY_SCRIPT_DONE(desktop);
}

void TestParticipants::wishesLinesOfASlip()
{
    // Empty wishes give no line. The first line carries "<name> wishes for: ", and empty or
    // blank-only lines between wishes are dropped.
    QCOMPARE(wishesLines("Bob", ""), QStringList());
    QCOMPARE(wishesLines("Bob", "books, no chocolate"), QStringList{"Bob wishes for: books, no chocolate"});
    QCOMPARE(wishesLines("Bob", "books\n\n  \nsocks"), QStringList({"Bob wishes for: books", "socks"}));
}

// Each giver's PDF names the wishes of their own recipient, and of nobody else.
void TestParticipants::onePdfPerGiverShowsTheRecipientsWishes()
{
    // pdfText needs pdftotext to pull the text back out of each PDF.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Test mode keeps the standard locations away from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    ScriptedDesktop desktop;
    Form2 window;
    const QStringList names = {"Ann", "Bob", "Cid", "Dee"};
    window.session().enterNames(names);
    // Dee has no wishes, and Bob's take two lines.
    window.session().setDetails(detailsOf({{"Ann", "", "wish of Ann"},
                                           {"Bob", "bob@example.org", "wish of Bob\nand a second line"},
                                           {"Cid", "", "wish of Cid"}}));
    QVERIFY(window.AutoPickAll().completed);
    QTemporaryDir folder;
    // The folder chooser is expected to open where dialogFolder places the last used folder, which
    // defaults to the program folder.
    const QString lastFolder = window.Settings.GetSetting("Options", "Last Used Folder", programFolder());
    desktop.expectFolder({"Select a folder for the slips...", {}, dialogFolder(lastFolder, true)}, folder.path());
    desktop.expect({"File Saved",
                    QString("4 slips were saved as PDF files in %1, one for each giver.")
                        .arg(QDir::toNativeSeparators(folder.path())),
                    Desktop::Icon::Information, Desktop::Buttons::Ok},
                   Desktop::Answer::Ok);
    trigger(&window, "mnufileslipspdf");
    VERIFY_SCRIPT_DONE(desktop);

    const QList<ResultPair> results = window.session().results();
    QStringList givers;
    for (const ResultPair& pair : results)
        givers.append(pair.giver);
    // slipFileNames maps the givers in result order to file names, so file i holds the slip for
    // result i.
    const QStringList files = slipFileNames(givers);
    for (int i = 0; i < results.size(); ++i) {
        const QString text = pdfText(folder.filePath(files.at(i)));
        const QString recipient = results.at(i).recipient;
        // Dee's giver gets no wishes line at all. Every other slip must show exactly its own
        // recipient's wishes and no other person's.
        if (recipient == "Dee")
            QVERIFY2(!text.contains("wishes for"), qPrintable(text));
        else
            QVERIFY2(text.contains(recipient + " wishes for: wish of " + recipient), qPrintable(text));
        if (recipient == "Bob")
            QVERIFY2(text.contains("and a second line"), qPrintable(text));
        for (const QString& other : names) {
            if (other != recipient)
                QVERIFY2(!text.contains("wish of " + other), qPrintable(other + " in " + text));
        }
    }
    // Set after the checks, so the window leaves scope with its results counted as saved.
    window.ResultsSaved = true;
}

void TestParticipants::wishesTooLongAreToldBeforePrinting()
{
    QStandardPaths::setTestModeEnabled(true);
    QString wordy;
    // Each word is "wish" plus a four-digit number and a blank, nine characters: i = 7 gives
    // "wish0007 ". 150 words make 1350 characters, cut to MaxWishesLength.
    for (int i = 0; i < 150; ++i)
        wordy += QStringLiteral("wish%1 ").arg(i, 4, 10, QChar('0'));
    wordy = wordy.left(ParticipantDetails::MaxWishesLength);
    const QList<ResultPair> pairs = {{"Ann", "Bob"}, {"Bob", "Cid"}, {"Cid", "Ann"}};
    const RecipientWishes wishes = {{"Bob", wordy}, {"Cid", "books"}};
    // Eight to a page, the longest wishes cannot all be shown; a few words can.
    QCOMPARE(wishesCutOnPaper(pairs, {}, wishes, SlipSheet::Shared), QStringList{"Ann"});
    QCOMPARE(wishesCutOnPaper(pairs, {}, {{"Cid", "books"}}, SlipSheet::Shared), QStringList());

    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", "Bob", "Cid"});
    // qPrintable fits detailsOf's char pointers, and wordy is plain ASCII, so it comes back
    // unchanged.
    window.session().setDetails(detailsOf({{"Bob", "", qPrintable(wordy)}, {"Cid", "", qPrintable(wordy)}}));
    QVERIFY(window.AutoPickAll().completed);
    const QString first = window.session().results().at(0).giver;
    // Bob and Cid both have long wishes, so two givers' slips are cut. The message names the first
    // and counts the other, and asks before printing.
    desktop.expect({"Please Confirm",
                    QString("The wishes and the exchange details on the slips for \"%1\" and 1 more givers do not "
                            "all fit; the last lines will be left out. Edit > Participants... can shorten the wishes."
                            "\n\nPrint the slips anyway?")
                        .arg(first),
                    Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                   Desktop::Answer::Cancel);
    trigger(&window, "mnufileslips");
    // Cancel prints nothing, so the results stay unsaved.
    QVERIFY(!window.ResultsSaved);
    VERIFY_SCRIPT_DONE(desktop);
    window.ResultsSaved = true;
}

QTEST_MAIN(TestParticipants)
#include "tst_participants.moc"
