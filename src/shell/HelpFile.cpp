#include "HelpFile.h"

#include <QFile>
#include <QStringConverter>

namespace
{

const QString HelpTag = QStringLiteral("@help");
const QString TopicTag = QStringLiteral("@topic");
const QString KeywordsTag = QStringLiteral("@keywords");

// The text after `tag` when `line` is that tag followed by a blank or nothing.
std::optional<QString> tagged(const QString& line, const QString& tag)
{
    if (!line.startsWith(tag))
        return std::nullopt;
    const QString rest = line.mid(tag.size());
    if (!rest.isEmpty() && !rest.front().isSpace())
        return std::nullopt;
    return rest.trimmed();
}

} // namespace

std::optional<HelpFile> HelpFile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSize)
        return std::nullopt;
    const QByteArray data = file.read(MaxSize + 1);
    if (data.size() > MaxSize)
        return std::nullopt;
    return parse(data);
}

std::optional<HelpFile> HelpFile::parse(const QByteArray& data)
{
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    QString text = decode(data);
    if (decode.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto title = tagged(lines.constFirst(), HelpTag);
    if (!title)
        return std::nullopt;

    HelpFile help;
    help.title = *title;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (const auto topic = tagged(line, TopicTag)) {
            const qsizetype blank = topic->indexOf(QLatin1Char(' '));
            HelpTopic next;
            next.id = blank < 0 ? *topic : topic->left(blank);
            next.title = blank < 0 ? *topic : topic->mid(blank + 1).trimmed();
            help.topics.append(next);
        } else if (help.topics.isEmpty()) {
            continue; // nothing before the first topic is shown
        } else if (const auto keywords = tagged(line, KeywordsTag)) {
            for (const QString& keyword : keywords->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (const QString word = keyword.trimmed(); !word.isEmpty())
                    help.topics.last().keywords.append(word);
            }
        } else {
            help.topics.last().html += line + QLatin1Char('\n');
        }
    }
    if (help.topics.isEmpty())
        return std::nullopt;
    return help;
}

int HelpFile::topicIndex(const QString& id) const
{
    for (qsizetype i = 0; i < topics.size(); ++i) {
        if (topics.at(i).id == id)
            return int(i);
    }
    return -1;
}
