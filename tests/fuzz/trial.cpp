// The game's own run sequence under another name, so that the fuzz target can
// call it and look at what it wrote.
#define main play_trial
#include "scenario/main.cpp"
