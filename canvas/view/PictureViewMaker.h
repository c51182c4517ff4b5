// Gives every picture its PictureView; start-up installs one with PM::setPictureViewFactory.
#pragma once
#include "model/picture/PictureViewFactory.h"

class PictureViewMaker : public PM::PictureViewFactory {
public:
    PictureView* create() override;
    void destroy(PictureView* view) override;
};
