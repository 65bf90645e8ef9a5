#pragma once

#include <QDialog>

class AnimationFrames;
class Form2;
class LinkLabel;
class QLabel;
class QPushButton;
class QTimer;

// "Pick a Name!": one giver picks a name from the hat. "Pick" makes the draw at once and then plays the note
// flying out of the hat, revealing the drawn name on it.
class Form1 : public QDialog
{
    Q_OBJECT
public:
    explicit Form1(Form2* owner);
    ~Form1() override;

    void setGiver(const QString& name);

    // The frame shown as background, 1 to 10.
    int frame() const { return m_frame; }
    // The frame the animation showed last.
    int FrameCount = 1;

    // The family used for the dialog's texts: "Cataneo BT" where installed, else the bundled script font.
    static QString scriptFamily();

public slots:
    void Command2_Click();
    void Label4_Click();
    void Timer1_Timer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void showFrame(int frame);
    // Why the giver has nobody to draw, and what to change.
    QString nobodyToDrawText() const;

    Form2* m_owner;
    AnimationFrames* ImageList1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    LinkLabel* Label4;
    QPushButton* Command2;
    QTimer* Timer1;
    int m_frame = 1;
    // The giver's name as typed; the label may show it shortened.
    QString m_giver;
};
