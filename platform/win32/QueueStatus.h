// Whether input waits to be handled, for work that runs on the main thread in slices and yields
// to the user (the magnetic lasso's search).
#pragma once
#include <cstdint>
#include <functional>

constexpr unsigned QS_KEY = 0x0001;
constexpr unsigned QS_MOUSEMOVE = 0x0002;
constexpr unsigned QS_MOUSEBUTTON = 0x0004;

// The high word names the kinds of the asked-for input that wait, the low word the same. The
// window system does not tell its queue here, so input counts as waiting once the input event
// being handled arrived 16 ms ago or more: a search started by an event then gives the next one
// its turn within a frame.
std::uint32_t GetQueueStatus(unsigned flags);

namespace pmwin32 {

// The event layer calls this for every key and pointer event it hands on.
void noteInputEventArrived();

// Tests answer the question themselves; an empty hook restores the clock rule. Returns the hook
// it replaces.
using QueueStatusHook = std::function<std::uint32_t(unsigned flags)>;
QueueStatusHook setQueueStatusHook(QueueStatusHook hook);

} // namespace pmwin32
