#pragma once

class QWidget;

// Makes `window` the active window each time it is shown, so that it takes the keyboard at once. A tool window is
// shown without being activated on Windows: its title bar stays grey and Enter and Esc go nowhere until the user
// clicks it. Window managers that focus every new window (openbox) hide this, so it is done everywhere.
void activateOnShow(QWidget* window);
