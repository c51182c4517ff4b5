// libFuzzer target for ".pgr" gradient files: the bytes are a file's content. Reading must answer
// with a gradient or none, never crash, hang or take memory the file does not justify; a gradient
// that was read writes back to bytes that read as the same gradient.
#include "ui/Gradients.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<Gradient> g(Gradients::parse(data, size, "fuzzed"));
    if (!g)
        return 0;
    if (Gradients::stopCount(g.get()) < 1)
        std::abort();
    const std::string bytes = Gradients::serialize(g.get());
    std::unique_ptr<Gradient> again(
        Gradients::parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "fuzzed"));
    if (!again || Gradients::serialize(again.get()) != bytes)
        std::abort();
    // Colours of every kind of range stay defined.
    for (std::uint32_t p : {0u, 1u, 255u, 0xFFFFu, 0x80000000u})
        (void)Gradients::colorAt(g.get(), 0, 255, p);
    return 0;
}
