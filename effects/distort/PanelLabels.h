// Captions of the distortion panels that stand without a colon (the ends of a bar, names inside
// a frame).
#pragma once
#include "platform/vcl/Forms.h"

#include <memory>

class TLabel;

namespace distort {

std::unique_ptr<TLabel> plainLabel(TForm* parent, int left, int top, int textId);

} // namespace distort
