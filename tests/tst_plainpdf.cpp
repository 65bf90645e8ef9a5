// The PDF written directly for documents of plain text: which texts it takes, what a PDF reader gets back from it,
// the font subset it embeds, and that it measures as the general printer does, so a layout fits either way.

#include "printing/PaintPrinter.h"
#include "printing/PlainPdfPrinter.h"
#include "printing/TrueTypeSubset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const QPageLayout A4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point);

// What pdftotext reads from `pdf`, or a note that it could not.
QString readBack(const QByteArray& pdf, const QStringList& options = {})
{
    QTemporaryDir folder;
    QFile file(folder.filePath("read.pdf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return "<not written>";
    file.close();
    QProcess pdftotext;
    pdftotext.start("pdftotext", QStringList(options) << "-enc"
                                                      << "UTF-8" << file.fileName() << "-");
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return "<pdftotext failed: " + QString::fromUtf8(pdftotext.readAllStandardError()) + ">";
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Every character from the space to the tilde, the Latin-1 letters and signs, and Greek and Cyrillic: among their
// glyph numbers are bytes a PDF string must escape.
QString manyCharacters()
{
    QString text;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        text += QChar(c);
    for (char16_t c = 0xA1; c <= 0xFF; ++c) {
        if (c != 0xAD)
            text += QChar(c);
    }
    return text + QStringLiteral(" ΑΒΓΔ αβγδ ЖЗИЙ жзий Ŵŷ ŒœŠš");
}

std::unique_ptr<PlainPdfPrinter> plainPrinter(const QStringList& texts, const QString& path = {})
{
    return PlainPdfPrinter::create(A4, "Test", texts, path);
}

} // namespace

class TestPlainPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void takesOnlyTextItCanSet_data();
    void takesOnlyTextItCanSet();
    void readsBackAsWritten();
    void fontSubsetDrawsTheSameGlyphs();
    void measuresAsTheGeneralPrinter_data();
    void measuresAsTheGeneralPrinter();
    void fileWrittenOnlyWhenComplete();
};

// The application's font decides which way a PDF is written. Where it has no TrueType outlines (Wine maps its
// dialog font to a PostScript-flavoured one), these tests take the first installed font that has them, so that the
// writer is still tried against this platform's font tables.
void TestPlainPdf::initTestCase()
{
    if (plainPrinter({"Ann"}))
        return;
    QStringList families = QFontDatabase::families();
    for (const char* usual : {"Tahoma", "Arial", "Liberation Sans", "DejaVu Sans"}) {
        if (families.contains(QLatin1String(usual)))
            families.prepend(QString::fromLatin1(usual));
    }
    for (const QString& family : families) {
        const QFont font(family, 10);
        if (!QRawFont::fromFont(font).fontTable("glyf").isEmpty()) {
            QGuiApplication::setFont(font);
            qInfo("The application's font has no TrueType outlines; %s is used instead.", qPrintable(family));
            break;
        }
    }
    if (!plainPrinter({"Ann"}))
        QSKIP("No installed font has TrueType outlines; every PDF goes through the general layout");
}

void TestPlainPdf::takesOnlyTextItCanSet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain") << "Ann" << true;
    QTest::newRow("accents written whole") << "Zoë Ó'Brien-Łukasz" << true;
    QTest::newRow("Greek") << "Γιάννης Παπαδόπουλος" << true;
    QTest::newRow("Cyrillic") << "Владимир" << true;
    QTest::newRow("signs") << "20 € (max.) & 50% \\ \"quoted\" <b>" << true;
    QTest::newRow("blanks only") << "   " << true;
    QTest::newRow("accent as a combining mark") << QString("Zoe\u0308") << false;
    QTest::newRow("Hebrew") << QString("דוד") << false;
    QTest::newRow("Arabic") << QString("سارة") << false;
    QTest::newRow("Devanagari") << QString("अनु") << false;
    QTest::newRow("Chinese") << QString("李") << false;
    QTest::newRow("emoji") << QString("Ann 😀") << false;
    QTest::newRow("joiner") << QString("a\u200Db") << false;
    QTest::newRow("direction override") << QString("\u202Eevil") << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("private use") << QString("\uE000") << false;
}

void TestPlainPdf::takesOnlyTextItCanSet()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    if (taken && !QFontMetrics(QGuiApplication::font()).inFontUcs4(text.toUcs4().constFirst()))
        QSKIP("The font has no such letters");
    QCOMPARE(bool(plainPrinter({"Ann", text, "Bob"})), taken);
}

void TestPlainPdf::readsBackAsWritten()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString many = manyCharacters();
    auto printer = plainPrinter({many, "Turned over", "Page two"});
    QVERIFY(printer && printer->startDoc());
    printer->setFontSize(8);
    printer->setCurrentX(0);
    printer->setCurrentY(0);
    for (qsizetype at = 0; at < many.size(); at += 40) {
        printer->print(many.mid(at, 40));
        printer->endLine();
    }
    printer->setFontSize(20);
    printer->printTurned(5000, 6000, "Turned over");
    printer->setLineStyle(Printer::LineStyle::Dashed);
    printer->line(0, 7000, 5000, 7000);
    QVERIFY(printer->newPage());
    printer->setFontSize(0);
    printer->print("Page two");
    QVERIFY(printer->endDoc());
    const QByteArray pdf = printer->pdfData();
    QVERIFY(pdf.startsWith("%PDF-1.4") && pdf.endsWith("%%EOF\n"));

    const QStringList pages = readBack(pdf).split('\f');
    QCOMPARE(pages.size(), 3); // two pages and what follows the last form feed
    QVERIFY2(QString(pages.at(0)).remove('\n').contains(many), qPrintable(pages.at(0)));
    QVERIFY2(pages.at(0).contains("Turned over"), qPrintable(pages.at(0)));
    QCOMPARE(pages.at(1).trimmed(), QString("Page two"));
    // The document says what it is, and embeds only a subset of its font.
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        QTemporaryDir folder;
        QFile file(folder.filePath("info.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        QProcess pdfinfo;
        pdfinfo.start("pdfinfo", {file.fileName()});
        QVERIFY(pdfinfo.waitForFinished() && pdfinfo.exitCode() == 0);
        const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
        QVERIFY2(info.contains(QRegularExpression("Title: +Test\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Pages: +2\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Page size: .* pts \\(A4\\)")), qPrintable(info));
    }
}

// The subset, loaded as a font of its own, has each glyph kept under its new number with the same advance and
// outline, composite glyphs (built from others) included.
void TestPlainPdf::fontSubsetDrawsTheSameGlyphs()
{
    const QRawFont whole = QRawFont::fromFont(QGuiApplication::font());
    const auto font = TrueTypeFont::fromTables([&whole](const char* tag) { return whole.fontTable(tag); });
    QVERIFY(font);
    const QString text = QStringLiteral("Aé(ßŴ)ž\\Ж");
    QList<quint32> indexes = whole.glyphIndexesForString(text);
    QList<quint16> glyphs;
    for (quint32 index : indexes)
        glyphs.append(quint16(index));
    QList<quint16> renumbered;
    const QByteArray program = font->subset(glyphs, &renumbered);
    QVERIFY(program.size() < whole.fontTable("glyf").size() / 4);

    const auto read = TrueTypeFont::fromTables([&program](const char* tag) { return fontFileTable(program, tag); });
    QVERIFY(read);
    // Hinting goes whole: no programs are left, and no simple glyph keeps instructions that would call one.
    QVERIFY(fontFileTable(program, "fpgm").isEmpty() && fontFileTable(program, "prep").isEmpty());
    const QByteArray glyf = fontFileTable(program, "glyf");
    const QByteArray loca = fontFileTable(program, "loca");
    const auto u16 = [](const QByteArray& data, qsizetype at) {
        return quint16((quint8(data.at(at)) << 8) | quint8(data.at(at + 1)));
    };
    for (int glyph = 0; glyph < read->glyphCount(); ++glyph) {
        const qsizetype start = (qsizetype(u16(loca, 4 * glyph)) << 16) | u16(loca, 4 * glyph + 2);
        const qsizetype end = (qsizetype(u16(loca, 4 * glyph + 4)) << 16) | u16(loca, 4 * glyph + 6);
        const qint16 contours = qint16(end > start ? u16(glyf, start) : 0);
        if (end > start && contours > 0)
            QCOMPARE(u16(glyf, start + 10 + 2 * contours), quint16(0));
    }
    for (quint16 glyph : glyphs) {
        QVERIFY(glyph < renumbered.size() && renumbered.at(glyph) != 0);
        QCOMPARE(read->advance(renumbered.at(glyph)), font->advance(glyph));
    }

    QRawFont subset(program, whole.unitsPerEm());
    QRawFont original = whole;
    original.setPixelSize(whole.unitsPerEm());
#ifdef Q_OS_WIN
    if (!subset.isValid())
        QSKIP("Windows loads no font without the naming tables that a font in a PDF does without");
#endif
    QVERIFY(subset.isValid());
    for (quint16 glyph : glyphs) {
        const quint32 kept = renumbered.at(glyph);
        QCOMPARE(subset.advancesForGlyphIndexes(QList<quint32>{kept}),
                 original.advancesForGlyphIndexes(QList<quint32>{glyph}));
        QCOMPARE(subset.pathForGlyph(kept).boundingRect(), original.pathForGlyph(glyph).boundingRect());
        QCOMPARE(font->advance(glyph) * 1.0, original.advancesForGlyphIndexes(QList<quint32>{glyph}).at(0).x());
    }
}

void TestPlainPdf::measuresAsTheGeneralPrinter_data()
{
    QTest::addColumn<float>("size");
    QTest::newRow("the printer's own font") << 0.0f;
    QTest::newRow("small") << 7.0f;
    QTest::newRow("large") << 40.0f;
}

// Both printers set the same font at the same size, so a text takes the same room to within kerning and rounding.
void TestPlainPdf::measuresAsTheGeneralPrinter()
{
    QFETCH(float, size);
    const QString text = "Office gift exchange 2026, Friday 18 December";
    auto plain = plainPrinter({text});
    auto general = PaintPrinter::pdfDocument(A4, 1200, "Test");
    QVERIFY(plain->startDoc() && general->startDoc());
    plain->setFontSize(size);
    general->setFontSize(size);
    const auto similar = [](float a, float b, float share) { return std::abs(a - b) <= share * std::max(a, b); };
    QVERIFY2(similar(plain->textWidth(text), general->textWidth(text), 0.03f),
             qPrintable(QString("%1 against %2").arg(plain->textWidth(text)).arg(general->textWidth(text))));
    QVERIFY2(similar(plain->textHeight(text), general->textHeight(text), 0.05f),
             qPrintable(QString("%1 against %2").arg(plain->textHeight(text)).arg(general->textHeight(text))));
    QVERIFY(similar(plain->pageWidth(), general->pageWidth(), 0.001f));
    QVERIFY(similar(plain->pageHeight(), general->pageHeight(), 0.001f));
    plain->abortDoc();
    general->abortDoc();
}

// The file appears only when the document ends whole; a folder in the way is found before any work is done, and a
// document given up leaves an earlier file as it was.
void TestPlainPdf::fileWrittenOnlyWhenComplete()
{
    QTemporaryDir folder;
    const QString blocked = folder.filePath("blocked.pdf");
    QVERIFY(QDir().mkdir(blocked));
    auto refused = plainPrinter({"Ann"}, blocked);
    QVERIFY(!refused->startDoc());
    QVERIFY(!refused->errorString().isEmpty());
    QCOMPARE(refused->destination(), blocked);

    const QString path = folder.filePath("slips.pdf");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("last year's") == 11);
    earlier.close();
    auto printer = plainPrinter({"Ann"}, path);
    QVERIFY(printer->startDoc());
    printer->print("Ann");
    QVERIFY(printer->finishDoc());
    printer->abortDoc();
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("last year's"));
    earlier.close();

    printer = plainPrinter({"Ann"}, path);
    QVERIFY(printer->startDoc());
    printer->print("Ann");
    QVERIFY(printer->endDoc());
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QVERIFY(earlier.readAll().startsWith("%PDF-"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"slips.pdf"});
}

QTEST_MAIN(TestPlainPdf)
#include "tst_plainpdf.moc"
