#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The program's Open and Save As dialogs, shown through the Desktop and modal to `owner`.
//
// `filter` lists pairs of a display text and its patterns, all separated by "|", as in
// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"; the first pair is selected when the dialog opens. `location` is
// where the dialog opens: a folder, or a file, whose folder is then used. Both return the full path of the chosen
// file, or an empty text when the user cancels.
QString ShowOpenDialog(QWidget* owner, const QString& filter, const QString& title, const QString& location);
// A Save As dialog with a `defaultSuffix` ("pdf") adds it to a name typed without an extension, before it asks about
// replacing a file.
QString ShowSaveDialog(QWidget* owner, const QString& filter, const QString& title, const QString& location,
                       const QString& defaultSuffix = QString());

// The "|"-separated filter as Qt's name filters, one per pair: "Text Files (*.txt)", "All Files (*)".
QStringList nameFilters(const QString& filter);

// The folder a dialog opens in for `location`: the location itself when it is a folder, else the folder holding
// it (or the nearest one that exists). A Save As dialog never opens where the user cannot write: it opens in the
// user's documents folder instead, or in the home folder when that is missing or cannot be written either.
QString dialogFolder(const QString& location, bool forSaving);
