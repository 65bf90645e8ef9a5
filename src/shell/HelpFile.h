#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One page of the help: a title, the words it is found by in the index, and its text as simple HTML.
struct HelpTopic {
    QString id;
    QString title;
    QStringList keywords;
    QString html;
};

// The program's help file. It is UTF-8 text made of lines:
//   @help <title of the help>          first line, once
//   @topic <id> <title>                starts a topic; the contents list the topics in file order
//   @keywords <word>; <word>; ...      index entries of the current topic (may repeat)
//   anything else                      the current topic's text, HTML; <a href="#id"> leads to another topic
class HelpFile
{
public:
    // The file at `path`, or nothing when it cannot be read or is not a help file (of ours: too large or nested too
    // deeply counts as not one).
    static std::optional<HelpFile> load(const QString& path);
    static std::optional<HelpFile> parse(const QByteArray& data);

    // Larger files, and files whose topics nest elements more deeply, are not help files of ours.
    static constexpr qint64 MaxSize = 1024 * 1024;
    static constexpr int MaxNesting = 32;

    QString title;
    QList<HelpTopic> topics;

    // Index of the first topic with this id, or -1.
    int topicIndex(const QString& id) const;
};
