#pragma once

#include <QFrame>
#include <QIcon>

class QLabel;

// One panel of the main window's status bar: an optional small icon and a line of text, with the text as tool tip.
class StatusPanel : public QFrame
{
    Q_OBJECT
public:
    explicit StatusPanel(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setIcon(const QIcon& icon);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_text;
};
