#pragma once

#include <QValidator>

// Keeps a one-line text box one line: line breaks, tabs and other control characters are dropped as they are typed
// or pasted, so what the box shows is exactly what it holds. A pasted "ann@example.org<line break>bcc: ..." would
// otherwise sit in the box looking like a blank and travel on into whatever is built from the text.
class OneLineValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;

    // `text` without its control characters and line or paragraph separators.
    static QString withoutControlCharacters(const QString& text);
    static bool isDropped(QChar c);
};
