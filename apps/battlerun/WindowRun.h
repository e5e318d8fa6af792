#pragma once
// battlerun --window: the run in a window of the game's size, driven by the player's keyboard
// and mouse at the game's 60 frames per second.
struct RunOptions;

// The exit status of the program.
int RunInWindow(const RunOptions& options);
