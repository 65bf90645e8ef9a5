#pragma once

#include "HelpFile.h"

#include <QMainWindow>

class HelpPage;
class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTabWidget;
class QUrl;

// Shows a help file: its contents and its keyword index on the left, the chosen topic on the right. It opens at the
// contents with the first topic shown, as a window of its own beside the program. Back and Forward (Alt+Left and
// Alt+Right) retrace the topics shown; Esc closes it.
class HelpViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit HelpViewer(HelpFile help, QWidget* owner = nullptr);

    // Shows a topic as the next step of the window's history.
    void showTopic(int index);
    int currentTopic() const { return m_current; }
    void goBack();
    void goForward();

    // Sizes the window to its preferred size or, where that does not fit, to what does, and places it whole inside
    // `available` (a screen's free area), title bar included.
    void fitInto(const QRect& available);

private:
    void display(int index);
    void buildIndex();
    void filterIndex(const QString& text);
    void openIndexEntry(QListWidgetItem* item);
    void followLink(const QUrl& url);
    int contentsWidth() const;

    HelpFile m_help;
    int m_current = -1;
    // Topics in the order shown; m_place is the one on show.
    QList<int> m_history;
    qsizetype m_place = -1;
    QAction* m_back;
    QAction* m_forward;
    QSplitter* m_splitter;
    QTabWidget* m_tabs;
    QListWidget* m_contents;
    QLineEdit* m_indexFilter;
    QListWidget* m_index;
    HelpPage* m_page;
};
