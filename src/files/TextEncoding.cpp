#include "TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <optional>

namespace
{

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr QChar BomCharacter(0xFEFF);

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; its five unassigned bytes keep their Latin-1 value.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = (value >= 0x80 && value < 0xA0) ? QChar(Windows1252High[value - 0x80]) : QChar(value);
    }
    return text;
}

QString fromSystem(QByteArrayView bytes, bool* valid)
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (valid != nullptr)
        *valid = !decoder.hasError();
    return text;
}

// The UTF-16 byte order a file's mark declares, if it starts with one.
std::optional<QStringConverter::Encoding> utf16Of(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding order, bool* valid = nullptr)
{
    // Only the first mark is the file's; a second one belongs to the text.
    QStringDecoder decoder(order, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const bool cut = bytes.size() % 2 != 0;
    QString text = decoder.decode(bytes.first(bytes.size() - (cut ? 1 : 0)));
    bool clean = !decoder.hasError() && !cut;
    // The decoder lets a lone half of a surrogate pair through; it becomes a replacement character here, as a
    // character cut off at the end does, so the text is always one the encoder can write back.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (text.at(i).isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
            clean = false;
        }
    }
    if (cut)
        text += QChar::ReplacementCharacter;
    if (valid != nullptr)
        *valid = clean;
    return text;
}

bool isAscii(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// The text of `bytes` as UTF-8, or nothing when they are not valid UTF-8. A mark at their start is kept as text.
std::optional<QString> fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Calls `visit` with every line of `bytes` (without its break) and then with the break that follows it (empty after
// the last line). A byte that ends a line never occurs inside a UTF-8 or Windows-1252 character, so the lines can
// be told apart before they are decoded.
template <typename Visit> void forEachLine(QByteArrayView bytes, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        visit(bytes.sliced(start, i - start), bytes.sliced(i, 1));
        start = i + 1;
    }
    visit(bytes.sliced(start), QByteArrayView());
}

// True when at least as many of the lines that hold more than ASCII are valid UTF-8 as are not: a UTF-8 file with
// a stray byte in it, rather than a Windows-1252 file, in which accented letters are almost never valid UTF-8.
bool mostlyUtf8(QByteArrayView bytes)
{
    qsizetype utf8 = 0;
    qsizetype other = 0;
    forEachLine(bytes, [&](QByteArrayView line, QByteArrayView) {
        if (isAscii(line))
            return;
        ++(fromUtf8(line) ? utf8 : other);
    });
    return utf8 > 0 && utf8 >= other;
}

// Every line that is valid UTF-8 as UTF-8, every other line as Windows-1252.
QString decodeLineByLine(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    forEachLine(bytes, [&](QByteArrayView line, QByteArrayView lineBreak) {
        const std::optional<QString> utf8 = fromUtf8(line);
        text += utf8 ? *utf8 : fromWindows1252(line);
        text += QLatin1StringView(lineBreak);
    });
    return text;
}

QByteArray toUtf8WithBom(const QString& text)
{
    return QByteArray(Utf8Bom) + text.toUtf8();
}

} // namespace

QByteArray encodeFileText(const QString& text)
{
    if (text.startsWith(BomCharacter))
        return toUtf8WithBom(text);
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    // Some code pages replace what they cannot hold without saying so: reading the bytes back tells.
    bool valid = false;
    if (encoder.hasError() || fromSystem(bytes, &valid) != text || !valid)
        return toUtf8WithBom(text);
    return bytes;
}

QString decodeFileText(QByteArrayView bytes)
{
    if (const auto utf16 = utf16Of(bytes))
        return decodeUtf16(bytes.sliced(2), *utf16);
    if (bytes.startsWith(Utf8Bom)) {
        // The mark declares UTF-8; a line that is not (a name added later by an older editor) is read as
        // Windows-1252 on its own, so one bad byte spoils no other line.
        return decodeLineByLine(bytes.sliced(3));
    }
    // Valid UTF-8 is read as UTF-8 before the system's encoding is tried. Where that encoding is an ANSI code page
    // (Windows), a list written on Linux, or by Notepad, which writes UTF-8 without a byte-order mark, would
    // otherwise come in garbled ("ZoÃ«"); text in a code page is practically never valid UTF-8 once it holds a
    // letter beyond ASCII. Where the system's encoding is UTF-8, this is the same reading as before.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    bool valid = false;
    // A UTF-8 file with a stray byte in it: each line is read on its own, so one bad byte spoils no other line.
    if (mostlyUtf8(bytes))
        return decodeLineByLine(bytes);
    text = fromSystem(bytes, &valid);
    return valid ? text : fromWindows1252(bytes);
}

bool holdsText(QByteArrayView bytes)
{
    if (const auto utf16 = utf16Of(bytes)) {
        bool valid = false;
        const QString text = decodeUtf16(bytes.sliced(2), *utf16, &valid);
        return valid && !text.contains(QChar(0));
    }
    return !bytes.contains('\0');
}
