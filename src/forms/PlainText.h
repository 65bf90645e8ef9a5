#pragma once

#include <QString>

class QAbstractItemView;

// Names and paths come from people and files, so every window shows them as the characters they are, never as
// markup. Labels take Qt::PlainText; these helpers cover the places where Qt guesses the format instead.

// A tool tip that shows `text` exactly as it stands. Qt renders a tool tip as rich text whenever it looks like
// markup, so such a text is escaped (keeping its blanks); any other text is returned unchanged.
QString plainToolTip(const QString& text);

// Makes the item tool tips of `view` (the Qt::ToolTipRole of its model) show their text literally.
void showPlainToolTips(QAbstractItemView* view);
