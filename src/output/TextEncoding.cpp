#include "TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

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
    *valid = !decoder.hasError();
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
    if (bytes.startsWith(Utf8Bom)) {
        // Only the first mark is the file's; a second one belongs to the text.
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = utf8.decode(bytes.sliced(3));
        if (!utf8.hasError())
            return text;
        return fromWindows1252(bytes);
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
    text = fromSystem(bytes, &valid);
    return valid ? text : fromWindows1252(bytes);
}
