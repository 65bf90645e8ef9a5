#pragma once

#include "draw/Exclusions.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <atomic>
#include <memory>
#include <optional>

class Form2;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QThread;
class QTimer;

// The exclusions dialog: who must never draw whom. Lists the pairs and households, adds a pair (one way or both)
// from two drop-downs or a household from several names, changes a household's members, removes entries, reads and
// writes exclusion lists, and says as the list changes whether the givers left can still all draw. Works on a copy;
// OK hands it back to the session.
class FrmExcl : public QDialog
{
    Q_OBJECT
public:
    FrmExcl(Form2* owner, const Exclusions& exclusions, const QStringList& namesInPlay);
    ~FrmExcl() override;

    const Exclusions& exclusions() const { return m_exclusions; }

public slots:
    void Command1_Click(); // Add pair
    void Command2_Click(); // Add household
    void Command3_Click(); // Remove
    void Command4_Click(); // Add pairs from a results file...
    void Command5_Click(); // Save...
    void Command6_Click(); // Load...
    void Command9_Click(); // Change household

private:
    void refresh();
    void updateButtons();
    // A household chosen in the list shows its members chosen among the names, ready to change.
    void showChosenHousehold();
    // The one household chosen in the list, or -1.
    int chosenHousehold() const;
    // The line saying whether a complete draw is possible is worked out on a thread of its own, so that a hard
    // exchange never holds typing; a newer list stops the older work and only the newest answer is shown.
    void updateOutlook();
    void showOutlook(int generation, const QString& text);
    void addPairs(const QList<ResultPair>& pairs);
    QStringList chosenNames() const;
    QString lastUsedFolder() const;
    void rememberFolder(const QString& path);
    void alert(const QString& text);
    // Asks for a file with the Open dialog and reads it whole; nothing when cancelled or unreadable (said so).
    std::optional<QByteArray> readChosenFile(const QString& title);

    Form2* m_owner;
    Exclusions m_exclusions;
    QSet<QString> m_inPlay;
    QString m_chosenPath;
    int m_outlookGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_outlookStop;
    QList<QThread*> m_outlookThreads;
    QTimer* m_outlookWait;

    QListWidget* List1;
    QComboBox* Combo1;
    QComboBox* Combo2;
    QPushButton* Command1;
    QCheckBox* Check1;
    QListWidget* List2;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command8;
    QPushButton* Command9;
    QLabel* Label3;
};
