// Fuzzing the help file reader with any bytes: the help viewer opens whatever file lies beside the program, so the
// reader must never crash or hang, and what it accepts must hold together.

#include "shell/HelpFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "help file reader: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<HelpFile> help = HelpFile::parse(bytes);
    if (!help)
        return 0;
    for (qsizetype i = 0; i < help->topics.size(); ++i) {
        const HelpTopic& topic = help->topics.at(i);
        if (topic.id.contains(QLatin1Char('\n')) || topic.title.contains(QLatin1Char('\n')))
            fail("a line break in a topic's id or title");
        const int first = help->topicIndex(topic.id);
        if (first < 0 || first > i || help->topics.at(first).id != topic.id)
            fail("a topic its own id does not find");
    }
    if (help->topicIndex(QStringLiteral("\n")) != -1)
        fail("an id no topic can have was found");
    return 0;
}
