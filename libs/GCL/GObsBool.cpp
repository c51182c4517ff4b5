// GObsBool: a boolean whose changes are reported to observer functors.
#include "libs/GCL/GObsBool.h"

GObsBool::~GObsBool()
{
    for (GFunctorBase1_void<bool>* o : observers)
        delete o;
}

void GObsBool::set(bool v)
{
    if (v == value)
        return;
    value = v;
    // By index over the observers present now: an observer may add another while being called.
    const std::size_t n = observers.size();
    for (std::size_t i = 0; i < n; ++i)
        (*observers[i])(v);
}

void GObsBool::addObserver(GFunctorBase1_void<bool>* observer)
{
    if (observer)
        observers.push_back(observer);
}
