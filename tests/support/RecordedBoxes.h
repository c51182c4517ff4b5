// Records the message boxes (and debug messages) that code under test shows, instead of showing them.
#pragma once
#include <vector>

#include "platform/win32/MessageBox.h"

namespace pmtest {

// While it lives, every message box is appended to boxes and answered with IDOK.
class RecordedBoxes {
public:
    RecordedBoxes() {
        previous_ = pmwin32::setMessageBoxHook([this](const pmwin32::MessageBoxRequest& r) {
            boxes.push_back(r);
            return pmwin32::IDOK;
        });
    }
    ~RecordedBoxes() { pmwin32::setMessageBoxHook(previous_); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<pmwin32::MessageBoxRequest> boxes;

private:
    pmwin32::MessageBoxHook previous_;
};

} // namespace pmtest
