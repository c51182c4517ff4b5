// The base of the small modal dialogs that edit a format's encoder options (and the Photo CD
// decode resolution) on an option set; OK writes the controls into the set.
#pragma once
#include "dialogs/OkCancelDialog.h"

class GParamSet;

class FormatOptionsDlg : public OkCancelDialog {
public:
    // The option set being edited; not owned, written only by OK.
    GParamSet& Options() const { return options_; }

protected:
    FormatOptionsDlg(GParamSet& options, const GString& caption, int clientWidth, int clientHeight, GPoint okAt,
                     GPoint cancelAt)
        : OkCancelDialog(caption, clientWidth, clientHeight, okAt, cancelAt), options_(options)
    {
    }
    // Writes the controls' state into the option set.
    virtual void StoreOptions() = 0;
    void Confirm() override { StoreOptions(); }
    // Reads a value of the set; the fallback when the set holds no such value.
    int ReadInt(const char* key, int fallback) const;
    bool ReadBool(const char* key, bool fallback) const;

private:
    GParamSet& options_;
};
