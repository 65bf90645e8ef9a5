#pragma once

#include <QWidget>

class Form2;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// "Interactive Tutorial": a small window docked to the main window's right edge that walks a first-time organiser
// through the program in five steps, flashing red rectangles in the main window around the controls each step talks
// about. The main window owns the one instance for the whole run; closing it only asks the owner to hide it.
class Form4 : public QWidget
{
    Q_OBJECT
public:
    explicit Form4(Form2* owner);
    ~Form4() override;

    // The page shown: 0 is the welcome page, 1 to 5 the steps.
    int m_Step = 0;

    // The welcome page's text, which the main window puts up when it opens the tutorial.
    static QString welcomeText();

    // The controls, which the main window also sets when it opens the tutorial.
    QLabel* Label1;
    QPlainTextEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QTimer* Timer1;

signals:
    // Asks the owner to hide the window; the tutorial never closes itself.
    void Hide();

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Timer1_Timer();

protected:
    // Form_QueryUnload: the user's close box only hides the window; the program's own close at shutdown goes through.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowStep();
    void hideAllRectangles();

    Form2* m_owner;
};
