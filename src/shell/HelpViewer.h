#pragma once

#include "HelpFile.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QUrl;

// Shows a help file: its contents and its keyword index on the left, the chosen topic on the right. It opens at the
// contents with the first topic shown, as a window of its own beside the program.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit HelpViewer(HelpFile help, QWidget* owner = nullptr);

    void showTopic(int index);
    int currentTopic() const { return m_current; }

private:
    void buildIndex();
    void filterIndex(const QString& text);
    void openIndexEntry(QListWidgetItem* item);
    void followLink(const QUrl& url);

    HelpFile m_help;
    int m_current = -1;
    QTabWidget* m_tabs;
    QListWidget* m_contents;
    QLineEdit* m_indexFilter;
    QListWidget* m_index;
    QTextBrowser* m_page;
};
