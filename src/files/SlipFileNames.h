#pragma once

#include <QString>
#include <QStringList>

// The file names of the givers' own slip files, one per giver in order: the giver's name with ".pdf", made into a
// name every system the files may travel to accepts, and unique within the list even where case does not count.
//
// A name is taken as typed where it can be. Characters no file name may hold (path separators, < > : " | ? * and
// control characters) become "_"; blanks and dots at either end go (a leading dot would hide the file, a lone ".."
// would climb out of the folder, and Windows drops trailing ones); a device name of Windows such as "CON" or "lpt1"
// gets a "_" after it; an overlong name is shortened to fit every file system; a name left empty becomes "Giver".
// A giver whose name needed none of that keeps it as the file name; a name met before, or one that had to be
// changed and came out as somebody's own, gets " (2)", " (3)" and so on. None of the results holds a separator, so each
// stays inside the folder it is joined to.
QStringList slipFileNames(const QStringList& givers);
