#pragma once

// Where the system limits the size of the files a program writes (a shell's `ulimit -f`, a quota set up that way), a
// write past the limit ends the program at once by default, taking whatever the user had not saved with it. Called at
// start-up, this turns such a write into an ordinary failed write ("File too large"), which reaches the user as an
// error like a full disk does. Where there is no such limit it does nothing.
void keepRunningPastFileSizeLimit();
