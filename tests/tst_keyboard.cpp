#include "forms/Form2.h"
#include "forms/Form3.h"
#include "forms/Form4.h"
#include "forms/Form5.h"
#include "forms/FrmAbt.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTest>

namespace
{

// The controls Tab visits in a window, in order, by object name: every visible control that takes the focus by
// Tab, enabled or not, starting from `first`.
QStringList tabOrder(QWidget* window, QWidget* first)
{
    QStringList order;
    QWidget* widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window) && widget->window() == window)
            order.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != first && order.size() < 100);
    return order;
}

// Controls of the window itself, not the ones Qt adds on its own (named qt_...).
bool ours(QWidget* widget, QWidget* window)
{
    return widget->isVisibleTo(window) && widget->window() == window &&
           !widget->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void mainWindowTabOrder()
    {
        Form2 window;
        QCOMPARE(tabOrder(&window, window.findChild<QWidget*>("Combo1")),
                 QStringList({"Combo1", "List2", "Command1", "Command2", "Command3", "Command7", "ListView1", "CmdSave",
                              "Command5"}));
    }

    void addNamesTabOrder()
    {
        Form2 window;
        Form3 dialog(&window);
        QCOMPARE(tabOrder(&dialog, dialog.findChild<QWidget*>("Text1")),
                 QStringList({"Text1", "List1", "Command6", "Command1", "Command5", "Check1", "Command2", "Command3",
                              "Command4", "Command7"}));
    }

    // A screen reader announces a control by its accessible name, which Qt takes from a button's caption; lists
    // have no caption and need one set.
    void everyButtonAndListIsNamed()
    {
        Form2 window;
        Form3 addNames(&window);
        Form4 tutorial(&window);
        Form5 tellAFriend(&window);
        FrmAbt about(&window);
        for (QWidget* top : std::initializer_list<QWidget*>{&window, &addNames, &tutorial, &tellAFriend, &about}) {
            for (auto* button : top->findChildren<QAbstractButton*>()) {
                if (ours(button, top))
                    QVERIFY2(!button->text().isEmpty() || !button->accessibleName().isEmpty(),
                             qPrintable(button->objectName()));
            }
            for (auto* view : top->findChildren<QAbstractItemView*>()) {
                if (ours(view, top) && !qobject_cast<QHeaderView*>(view)) // a list's own header
                    QVERIFY2(!view->accessibleName().isEmpty(), qPrintable(view->objectName()));
            }
        }
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
