// The cookbook's sample frames, one per group of the Cookbook page.
#pragma once

class QWidget;

// The frame of cookbook group index (0 to 3), without owner; nullptr for any other index.
QWidget *CreateCookbookFrame(int index);
