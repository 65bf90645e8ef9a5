#include "PlainText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

namespace
{

// The view's usual delegate, except that item tool tips go through plainToolTip.
class PlainToolTipDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::ToolTipRole).toString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return false;
        }
        QToolTip::showText(event->globalPos(), plainToolTip(text), view, option.rect);
        event->accept();
        return true;
    }
};

} // namespace

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // The paragraph makes Qt read the result as rich text; "pre" keeps leading, trailing and repeated blanks and
    // stops the tool tip from wrapping a name that ordinary text would not wrap either.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void showPlainToolTips(QAbstractItemView* view)
{
    view->setItemDelegate(new PlainToolTipDelegate(view));
}
