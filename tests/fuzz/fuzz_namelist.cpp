// Fuzzing the name list reader with any bytes: it must never crash or hang, must either refuse the file and give
// nothing or account for every non-empty line (kept, repeated or left out past the limit), must keep each name once,
// whole and no longer than the longest name, and what it read must come back unchanged through the writer.

#include "files/NameListFormat.h"
#include "files/TextEncoding.h"

#include <QRegularExpression>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "name list reader: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the limits: small ones make names overflow them, 32,767 is the program's own.
    const int limits[] = {0, 1, 2, 3, 5, 8, 32767};
    const int limit = limits[data[0] % std::size(limits)];
    const int lengths[] = {1, 4, 32767};
    const int maxLength = lengths[(data[0] / std::size(limits)) % std::size(lengths)];
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const NameListReading reading = readNameList(bytes, limit, maxLength);
    if (!reading.refusal.isEmpty()) {
        if (!reading.names.isEmpty() || !reading.duplicates.isEmpty() || reading.leftOut != 0)
            fail("a refused file that gave names");
        return 0;
    }

    if (reading.names.size() > limit || reading.leftOut < 0)
        fail("more names than the limit");
    if (QSet<QString>(reading.names.cbegin(), reading.names.cend()).size() != reading.names.size())
        fail("a name kept twice");
    for (const QString& name : reading.names) {
        if (name.isEmpty() || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
            fail("an empty name or one holding a line break");
        if (name.size() > maxLength || name.contains(QChar(0)))
            fail("a name longer than the longest or holding a NUL");
    }
    for (const QString& repeated : reading.duplicates) {
        if (!reading.names.contains(repeated))
            fail("a duplicate of a name that was not kept");
    }

    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = decodeFileText(bytes).split(lineBreak, Qt::SkipEmptyParts);
    if (lines.size() != reading.names.size() + reading.duplicates.size() + reading.leftOut)
        fail("a line neither kept, reported as repeated nor counted as left out");

    const NameListReading again = readNameList(writeNameList(reading.names), limit, maxLength);
    if (again.names != reading.names || !again.duplicates.isEmpty() || again.leftOut != 0 || !again.refusal.isEmpty())
        fail("the written list does not read back the same");
    return 0;
}
