// Modal sessions as a picture sees them: the editing contexts on a picture's session stack.
#include "model/undo/ModalSession.h"

namespace PM {

namespace {
SessionStack* theSessionStack = nullptr;
}

Session::~Session() = default;
ModalSession::~ModalSession() = default;
SessionStack::~SessionStack() = default;

void setSessionStack(SessionStack* stack)
{
    theSessionStack = stack;
}

SessionStack* sessionStack()
{
    return theSessionStack;
}

} // namespace PM
