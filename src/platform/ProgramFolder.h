#pragma once

#include <QString>

// The program's own folder: where its companion files (the sample name list, the help file) lie, and where the
// file dialogs open the first time. That is the executable's folder when the companions lie beside it, as they do
// in the build tree, and the installed data folder (share/tinselpick beside the installed bin) otherwise.
QString programFolder();

// The full path of a companion file of the program, whether or not it exists.
QString companionFile(const QString& fileName);
