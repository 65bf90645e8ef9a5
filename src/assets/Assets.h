#pragma once

// Registers the program's built-in pictures and fonts. Safe to call more than once.
void loadAssets();
