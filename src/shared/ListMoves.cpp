#include "ListMoves.h"

#include <QListWidget>

namespace ListMoves {

void MoveCurrent(QListWidget *list, int step)
{
    const int row = list->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= list->count())
        return;
    const QString text = list->item(row)->text();
    list->item(row)->setText(list->item(other)->text());
    list->item(other)->setText(text);
    list->setCurrentRow(other);
}

} // namespace ListMoves
