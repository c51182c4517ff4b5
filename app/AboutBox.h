// TAboutBox: the program information (title, version, notices, the libraries credited, contact
// links, the memory the system reports), shown modally from the Help menu.
#pragma once
#include "libs/GCL/GString.h"
#include "ui/skin/SkinFormKinds.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class GcWebLink;
class TBevel;
class TCustomPanel;
class TImage;
class TLabel;

class TAboutBox : public DialogSkinForm {
public:
    explicit TAboutBox(TForm* owner);
    ~TAboutBox() override;

    // One memory line: "<label>: <total> kB, <available> kB free" (bytes / 1024).
    static GString MemoryLine(const GString& label, std::uint64_t totalBytes, std::uint64_t availableBytes);

    // The parts, for tests.
    TLabel* TitleLabel() const { return title_; }
    TLabel* VersionLabel() const { return version_; }
    TLabel* MemoryLabel(int i) const { return memory_[i]; }
    GcButton* OkButton() const { return ok_; }
    TCustomPanel* Panel() const { return panel_.get(); }

private:
    void okClicked(GcButton*);
    TLabel* label(int left, int top, int width, int height, const GString& text);

    std::unique_ptr<TCustomPanel> panel_;
    std::vector<std::unique_ptr<TLabel>> labels_;
    std::unique_ptr<TImage> logo_;
    std::unique_ptr<TBevel> separator_;
    TLabel* title_ = nullptr;
    TLabel* version_ = nullptr;
    TLabel* memory_[2] = {};
    GcButton* ok_ = nullptr;
    GcWebLink* links_[3] = {};
};
