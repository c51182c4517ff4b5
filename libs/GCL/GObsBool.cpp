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
    // Over the observers present now: one may add another while being called (it is not
    // called this time) or remove one (which is then not called).
    const CbObsBoolVector present = observers;
    for (GFunctorBase1_void<bool>* o : present)
        if (observers.indexOf(o) >= 0)
            (*o)(v);
}

void GObsBool::removeObserver(GFunctorBase1_void<bool>* observer)
{
    if (observer && observers.removeFirst(observer))
        delete observer;
}

void GObsBool::addObserver(GFunctorBase1_void<bool>* observer)
{
    if (observer)
        observers.push_back(observer);
}
