#pragma once

#include "settings/CRegSettings.h"

#include <QDialog>

class LinkLabel;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The About window, which is also the start-up screen: logo, version, copyright, the maker's addresses and the
// switch for showing it at start-up. Only OK (or Enter, or Esc) stores the switch; the close box leaves it alone.
class FrmAbt : public QDialog
{
    Q_OBJECT
public:
    explicit FrmAbt(QWidget* owner);
    ~FrmAbt() override;

    // Whether a stored "Show splash" asks for the start-up screen: a whole number equal to 1, and also any text
    // that is not a whole number at all, so that a damaged value never switches the screen off for good.
    static bool showSplash(const QString& stored);

    // The window's own settings; it meets the main window's in the store.
    CRegSettings Settings;

public slots:
    void Command3_Click();
    void Label5_Click();
    void Label6_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();

    QGroupBox* Frame1;
    QLabel* Picture1;
    QLabel* Label7;
    QLabel* Label2;
    QFrame* Line1;
    QLabel* Label3;
    LinkLabel* Label6;
    LinkLabel* Label5;
    QPushButton* Command3;
    QLabel* Label1;
    QCheckBox* Check1;
};
