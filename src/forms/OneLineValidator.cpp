/*
 * Strips control characters and line or paragraph separators from a text box's input as it
 * changes, keeps the cursor behind the same character, and accepts whatever remains.
 */
#include "OneLineValidator.h"

bool OneLineValidator::isDropped(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString OneLineValidator::withoutControlCharacters(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isDropped(c))
            kept.append(c);
    }
    return kept;
}

QValidator::State OneLineValidator::validate(QString& input, int& pos) const
{
    // The cursor stays behind the same kept character it was behind.
    int dropsBeforeCursor = 0;
    // Counts the dropped characters before the cursor; for "a<tab>b" with the cursor after b, pos
    // 3 loses one and becomes 2.
    for (int i = 0; i < pos && i < input.size(); ++i) {
        if (isDropped(input.at(i)))
            ++dropsBeforeCursor;
    }
    const QString kept = withoutControlCharacters(input);
    if (kept.size() != input.size()) {
        input = kept;
        pos -= dropsBeforeCursor;
    }
    return Acceptable;
}
