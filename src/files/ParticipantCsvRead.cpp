// Reading the spreadsheet file with libcsv, a small CSV parser that follows RFC 4180 and Excel's habits.

#include "EmailAddress.h"
#include "ParticipantCsv.h"

#include <csv.h>

#include <QList>

#include <memory>

namespace
{

// libcsv's state between records; only this file looks inside the parser.
constexpr int RowNotBegun = 0;

// Blanks count in a name, so no field is trimmed.
int noSpace(unsigned char)
{
    // Returning 0 for every byte tells libcsv that no character is a space, so leading and
    // trailing blanks stay in the field.
    return 0;
}

// Collects what libcsv's callbacks hand over. `records` and `lines` run in parallel, one starting
// line per finished record, while `current` gathers the fields of the record being parsed.
struct Records {
    QList<QList<QByteArray>> records;
    QList<int> lines;
    QList<QByteArray> current;
    // The line the record under way started on.
    int currentLine = 0;
};

void fieldRead(void* bytes, size_t size, void* data)
{
    auto* records = static_cast<Records*>(data);
    records->current.append(QByteArray(static_cast<const char*>(bytes), qsizetype(size)));
}

void recordRead(int, void* data)
{
    auto* records = static_cast<Records*>(data);
    // Moving the fields out and then clearing leaves `current` empty for the next record's fields.
    records->records.append(std::move(records->current));
    records->lines.append(records->currentLine);
    records->current.clear();
}

QString lineError(int line, const QString& what)
{
    return QStringLiteral("Line %1: %2").arg(line).arg(what);
}

// The cells of `record` by column, an absent cell empty.
QString cell(const QList<QByteArray>& record, qsizetype column)
{
    return column >= 0 && column < record.size() ? QString::fromUtf8(record.at(column)) : QString();
}

struct ParserDeleter {
    void operator()(csv_parser* parser) const
    {
        // csv_free releases the parser's own buffers; delete then frees the struct that was
        // allocated with new.
        csv_free(parser);
        delete parser;
    }
};

} // namespace

bool participantCsvReadable()
{
    return true;
}

ParticipantCsvReading readParticipantCsv(QByteArrayView bytes, int maxNameLength, int maxWishesLength)
{
    ParticipantCsvReading reading;
    const auto refuse = [&reading](QString why) {
        // Any rows taken so far are dropped: refuse hands back a reading that holds only its
        // refusal.
        reading = {};
        reading.refusal = std::move(why);
        return reading;
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    std::unique_ptr<csv_parser, ParserDeleter> parser(new csv_parser);
    // CSV_STRICT makes a stray quote a parse error, and CSV_STRICT_FINI makes csv_fini fail on a
    // quoted field left open; these are the two refusals below.
    if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI) != 0) {
        // Releasing first keeps the deleter's csv_free from running on a parser whose set-up
        // failed.
        delete parser.release();
        return refuse(QStringLiteral("There was not enough memory to read the file."));
    }
    csv_set_space_func(parser.get(), noSpace);

    // The bytes go to the parser a line at a time (CR LF, LF or a lone CR), so that a fault and each record can be
    // told by the line they are on.
    Records records;
    int line = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        // Each chunk keeps its line end, so the parser sees the break and a quoted field can go on
        // into the next chunk.
        if (end < bytes.size())
            end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
        ++line;
        const QByteArrayView chunk = bytes.sliced(at, end - at);
        // Chunks end only at CR or LF bytes, which never occur inside a multi-byte UTF-8
        // character, so checking each chunk checks the whole file.
        if (!chunk.isValidUtf8())
            return refuse(lineError(line, QStringLiteral("the file is not UTF-8 text.")));
        if (parser->pstate == RowNotBegun)
            records.currentLine = line;
        const size_t taken =
            csv_parse(parser.get(), chunk.data(), size_t(chunk.size()), fieldRead, recordRead, &records);
        if (taken != size_t(chunk.size())) {
            return refuse(csv_error(parser.get()) == CSV_EPARSE
                              ? lineError(line, QStringLiteral("a quote stands where it cannot (a field with a quote "
                                                               "in it must be in quotes itself, the quote doubled)."))
                              : QStringLiteral("There was not enough memory to read the file."));
        }
        at = end;
    }
    // csv_fini ends a last record that has no line break. It fails when a quoted field is still
    // open, and that is reported at the line the record began on.
    if (csv_fini(parser.get(), fieldRead, recordRead, &records) != 0)
        return refuse(lineError(records.currentLine, QStringLiteral("a quoted field is never closed.")));

    if (records.records.isEmpty())
        return refuse(QStringLiteral("The file is empty: it should start with a header row naming its columns, "
                                     "one of them \"Name\"."));
    const QList<QByteArray>& header = records.records.first();
    qsizetype nameColumn = -1;
    qsizetype emailColumn = -1;
    qsizetype wishesColumn = -1;
    for (qsizetype i = 0; i < header.size(); ++i) {
        // Titles are matched trimmed and case-folded, so " EMAIL " finds the e-mail column.
        const QString title = QString::fromUtf8(header.at(i)).trimmed().toCaseFolded();
        qsizetype* column = nullptr;
        if (title == u"name")
            column = &nameColumn;
        else if (title == u"e-mail" || title == u"email")
            column = &emailColumn;
        else if (title == u"wishes")
            column = &wishesColumn;
        // The first matching column wins: in "Email,E-mail" the e-mail column is 0.
        if (column != nullptr && *column < 0)
            *column = i;
    }
    if (nameColumn < 0)
        return refuse(lineError(records.lines.first(), QStringLiteral("the header row has no column \"Name\".")));
    reading.hasEmail = emailColumn >= 0;
    reading.hasWishes = wishesColumn >= 0;

    // Every record but the header can become a row; `records` is known not to be empty here.
    reading.rows.reserve(records.records.size() - 1);
    for (qsizetype r = 1; r < records.records.size(); ++r) {
        const QList<QByteArray>& record = records.records.at(r);
        const int recordLine = records.lines.at(r);
        // A record shorter than the header gives empty cells, and so does a column index of -1 for
        // a column that is not there.
        ParticipantRow row{cell(record, nameColumn), cell(record, emailColumn), cell(record, wishesColumn), recordLine};
        // Wishes are kept with the line ends the program's own boxes use.
        row.wishes.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        // Only the three read columns count. A row whose other columns hold text, but whose name,
        // address and wishes are empty, is passed over too.
        if (row.name.isEmpty()) {
            if (row.email.isEmpty() && row.wishes.isEmpty())
                continue;
            return refuse(lineError(recordLine, QStringLiteral("there is an address or wishes, but no name.")));
        }
        if (row.name.contains(u'\n') || row.name.contains(u'\r'))
            return refuse(lineError(recordLine, QStringLiteral("a name is one line.")));
        // Lengths count UTF-16 units, as QString::size does.
        if (row.name.size() > maxNameLength)
            return refuse(lineError(recordLine, QStringLiteral("the name is longer than the %1 characters a name can "
                                                               "have.")
                                                    .arg(maxNameLength)));
        if (!row.email.isEmpty()) {
            if (const QString problem = emailAddressProblem(row.email); !problem.isEmpty())
                return refuse(lineError(
                    recordLine,
                    QStringLiteral("\"%1\" is not one e-mail address. %2").arg(row.email.left(100), problem)));
        }
        if (row.wishes.size() > maxWishesLength)
            return refuse(lineError(recordLine, QStringLiteral("the wishes are longer than the %1 characters they "
                                                               "can have.")
                                                    .arg(maxWishesLength)));
        reading.rows.append(std::move(row));
    }
    return reading;
}
