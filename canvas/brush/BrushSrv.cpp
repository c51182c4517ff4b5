// The brush templates and their change listeners.
#include "canvas/brush/BrushSrv.h"

#include "canvas/brush/Brush.h"

#include <stdexcept>

BrushSrv::BrushSrv() = default;

BrushSrv::~BrushSrv() = default;

bool BrushSrv::load()
{
    return true;
}

PM::Brush* BrushSrv::brushAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= brushes_.size())
        throw std::out_of_range("vector");
    return brushes_[static_cast<std::size_t>(index)];
}

void BrushSrv::add(PM::Brush* brush)
{
    if (!brush)
        return;
    brushes_.push_back(brush);
    notifyChanged();
}

void BrushSrv::remove(const GString& name)
{
    for (std::size_t i = 0; i < brushes_.size(); ++i) {
        if (brushes_[i]->name() == name) {
            delete brushes_.take(static_cast<std::ptrdiff_t>(i));
            notifyChanged();
            return;
        }
    }
}

PM::Brush* BrushSrv::findByName(const GString& name) const
{
    for (PM::Brush* brush : brushes_)
        if (brush->name() == name)
            return brush;
    return nullptr;
}

void BrushSrv::addChangeListener(GFunctorBase1_void<BrushSrv*>* listener)
{
    if (listener)
        listeners_.push_back(listener);
}

void BrushSrv::notifyChanged()
{
    for (GFunctorBase1_void<BrushSrv*>* listener : listeners_)
        (*listener)(this);
}
