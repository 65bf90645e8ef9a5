#include "HelpFile.h"

#include <QFile>
#include <QStringConverter>

#include <algorithm>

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

// Elements whose end tag HTML lets the writer leave out (so they do not count as nesting), and those that have no
// content at all.
const QStringList OptionalEnd = {"p", "li", "dt", "dd", "tr", "td", "th", "thead", "tbody", "tfoot", "option"};
const QStringList Empty = {"br", "hr", "img", "meta", "link", "input", "col", "area", "base", "wbr", "source"};

// How deeply the elements of `html` nest, counting only elements that must be closed. An unclosed one counts to
// the end; a stray end tag counts nothing.
int nestingDepth(QStringView html)
{
    int depth = 0;
    int deepest = 0;
    qsizetype at = html.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        const qsizetype end = html.indexOf(QLatin1Char('>'), at + 1);
        if (end < 0)
            break;
        QStringView tag = html.sliced(at + 1, end - at - 1);
        const bool closing = tag.startsWith(QLatin1Char('/'));
        if (closing)
            tag = tag.sliced(1);
        qsizetype nameLength = 0;
        while (nameLength < tag.size() && tag[nameLength].isLetterOrNumber())
            ++nameLength;
        const QString name = tag.first(nameLength).toString().toLower();
        if (!name.isEmpty() && !OptionalEnd.contains(name) && !Empty.contains(name) &&
            !tag.endsWith(QLatin1Char('/'))) {
            if (!closing)
                deepest = std::max(deepest, ++depth);
            else if (depth > 0)
                --depth;
        }
        at = html.indexOf(QLatin1Char('<'), end + 1);
    }
    return deepest;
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
    if (data.size() > MaxSize)
        return std::nullopt;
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
    // The text layout recurses into nested tables and lists: thousands of levels overflow its stack or hold the
    // window for seconds, and no help of ours needs more than a few.
    for (const HelpTopic& topic : std::as_const(help.topics)) {
        if (nestingDepth(topic.html) > MaxNesting)
            return std::nullopt;
    }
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
