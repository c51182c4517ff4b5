// The Targa encoder option: RLE compression or none.
#pragma once
#include "dialogs/format/FormatOptionsDlg.h"

#include <memory>

class TCheckBox;

class TLoaderTGAEncOptsDlg : public FormatOptionsDlg {
public:
    // The box is checked when "Compression" is 1.
    explicit TLoaderTGAEncOptsDlg(GParamSet& options);
    ~TLoaderTGAEncOptsDlg() override;
    TCheckBox* RleBox() const { return rleBox_.get(); }

protected:
    // 1 when the box is checked, else 0, as "Compression".
    void StoreOptions() override;

private:
    std::unique_ptr<TCheckBox> rleBox_;
};
