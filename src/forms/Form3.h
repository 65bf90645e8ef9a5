#pragma once

#include "settings/CRegSettings.h"

#include <QDialog>

class Form2;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

// "Add Names": the organiser builds a list of names here, then OK enters the whole list into both pools, either
// replacing the names they hold or appended to them.
class Form3 : public QDialog
{
    Q_OBJECT
public:
    explicit Form3(Form2* owner);
    ~Form3() override;

    QStringList names() const;
    // Appends names to the list as they are, without the checks of Add; for lists read from a file.
    void appendNames(const QStringList& names);

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void updateButtons();
    int selectedIndex() const;
    void selectIndex(int index);
    void alert(const QString& text);

    // The dialog's own settings, for the folder its file commands open in.
    CRegSettings Settings;
    Form2* m_owner;
    QStringListModel* m_names;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QListView* List1;
    QCheckBox* Check1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QPushButton* Command7;
};
