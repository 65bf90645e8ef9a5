#include "MenuAccessKeys.h"

#include <QKeyEvent>
#include <QMenu>

namespace
{

// The letter after the caption's single "&", upper-cased; a null character when there is none.
QChar accessKey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
        ++i; // "&&" is a literal ampersand
    }
    return {};
}

} // namespace

void MenuAccessKeys::attach(QMenu* menu)
{
    menu->installEventFilter(new MenuAccessKeys(menu));
}

bool MenuAccessKeys::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier) || key->text().size() != 1)
        return false;
    const QChar typed = key->text().at(0).toUpper();
    if (!typed.isLetterOrNumber())
        return false;

    QList<QAction*> sharing;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && accessKey(action->text()) == typed)
            sharing.append(action);
    }
    if (sharing.size() < 2)
        return false; // a key of its own runs its item, as usual

    // Start after the highlighted item, so that each press moves on and the last wraps round to the first.
    const qsizetype current = sharing.indexOf(menu->activeAction());
    for (qsizetype step = 1; step <= sharing.size(); ++step) {
        QAction* candidate = sharing.at((current + step) % sharing.size());
        if (candidate->isEnabled()) {
            menu->setActiveAction(candidate);
            break;
        }
    }
    return true;
}
