// Fuzzing the text file encoding: decoding any bytes must give a text that the encoder writes so that it decodes
// to the same text again, whatever the bytes were (UTF-8 with or without a mark, Windows-1252, garbage).

#include "files/TextEncoding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

void roundTrip(const QString& text, const char* what)
{
    if (decodeFileText(encodeFileText(text)) != text) {
        std::fprintf(stderr, "text encoding: %s does not come back unchanged\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    roundTrip(decodeFileText(bytes), "a decoded file");
    // Any text a person could type, as the bytes read as UTF-8 give it.
    roundTrip(QString::fromUtf8(bytes), "a typed text");
    return 0;
}
