#pragma once
// Stands in for the main window in scans: hands its messages to the import while a scan runs,
// and message 1690 to its picture handling. Header only, so that benchmarks can use it too.

#include "manage/scan/PImport.h"
#include "platform/vcl/Forms.h"

namespace pmtest {

class ScanWindow : public TForm {
public:
    PImport* import = nullptr;
    bool running = false;
    void WndProc(TMessage& m) override
    {
        if (running && import)
            import->processMessage(m.Msg, m.WParam, m.LParam);
        if (m.Msg == PImport::kImageMessage) {
            import->onImageTransferred(reinterpret_cast<HGLOBAL>(m.WParam));
            return;
        }
        TForm::WndProc(m);
    }
};

} // namespace pmtest
