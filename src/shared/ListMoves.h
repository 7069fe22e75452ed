// ListMoves: moving the current item of an ordered list one place up or down, as the Up and Down
// buttons of the settings dialogs' sort lists do.
#pragma once

class QListWidget;

namespace ListMoves {

// Swaps the current item's text with its neighbour `step` places away (-1 up, +1 down) and makes
// the neighbour current. Nothing happens when there is no current item or no such neighbour.
void MoveCurrent(QListWidget *list, int step);

} // namespace ListMoves
