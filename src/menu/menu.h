// The action menu: the first choice of the game proper.
#pragma once

// Shows the menu until one of the actions 1 to 3 has been answered, or until
// input ends. Leaves the rest of the line the number was typed on pending.
void run_action_menu();
