#include "frames.h"

QWidget *CreateCookbookFrame(int index)
{
    (void)index;
    return nullptr;
}
