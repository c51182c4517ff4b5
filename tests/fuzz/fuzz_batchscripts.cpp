// libFuzzer target for batch scripts: the first byte picks a whole script (0) or one action record
// checked alone (any other value); the rest is the file. Reading must answer with records or
// none, never crash, hang or read outside the bytes; records that were read write back to a
// script that reads as the same records.
#include "effects/EffectSrv.h"
#include "manage/batch/BatchScript.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Effect records are checked against the running effects, whose panels are widgets.
    static int argc = 1;
    static char name[] = "fuzz_batchscripts";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    static EffectSrv* effects = new EffectSrv;
    (void)app;
    (void)effects;
    if (size < 1)
        return 0;
    // The rest in a block of its own size, so that a read past it is caught.
    const std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] != 0) {
        (void)batchRecordIsSound(file.data(), file.size());
        return 0;
    }
    std::vector<BatchAction> actions;
    if (readBatchScript(file.data(), file.size(), actions) == ScriptReadResult::NotScript)
        return 0;
    const std::vector<uint8_t> again = batchScriptBytes(actions);
    std::vector<BatchAction> back;
    if (readBatchScript(again.data(), again.size(), back) != ScriptReadResult::Done || back.size() != actions.size())
        std::abort();
    for (size_t i = 0; i < back.size(); ++i)
        if (!(back[i] == actions[i]))
            std::abort();
    return 0;
}
