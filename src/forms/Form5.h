#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

// "Tell your friends about Tinselpick": up to five addresses, and Send opens a recommendation message to them in
// the desktop's mail program. Nothing is sent from here.
class Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit Form5(QWidget* owner);

    // The recommendation link for these box texts: the non-empty ones, in box order, exactly as typed apart from
    // control characters and line breaks, which are dropped.
    static QString recommendationLink(const QStringList& boxes);
    static const QString Subject;
    static QString body();

    QLineEdit* Text1(int index) const { return m_text1.at(index); }

public slots:
    void Command1_Click();
    void Command2_Click();

private:
    QLabel* Label2;
    std::array<QLineEdit*, 5> m_text1{};
    QPushButton* Command1;
    QPushButton* Command2;
};
