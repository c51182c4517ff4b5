// Gives every picture its PictureView.
#include "canvas/view/PictureViewMaker.h"

#include "canvas/view/PictureView.h"

PictureView* PictureViewMaker::create()
{
    return new PictureView();
}

void PictureViewMaker::destroy(PictureView* view)
{
    delete view;
}
