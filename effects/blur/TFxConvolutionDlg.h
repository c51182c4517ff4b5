// The panel of the user filter: the 25 weights, divisor and bias as number fields, and the list
// of named kernels with Save and Delete.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include "libs/GCL/GParamSet.h"

#include <memory>
#include <string>
#include <vector>

class FxConvolution;
class GcButton;
class GcComboBox;
class TEdit;
class TGroupBox;
class TLabel;

class TFxConvolutionDlg : public InternEffectPanel {
public:
    TFxConvolutionDlg(TForm* owner, FxConvolution* effect);
    ~TFxConvolutionDlg() override;

    void UpdateControls() override;

    // The presets file: read into the list (none when it is missing), and rewritten from it.
    void loadMatrices();
    [[nodiscard]] bool saveMatrices();
    const GParamSetVector& presets() const { return presets_; }
    // Where the presets live; tests point it elsewhere before loading.
    void setPresetsPath(const std::string& path) { path_ = path; }

    // The controls, row by row for the weights.
    TEdit* KernelEdit(int index) const { return kernelEdits_[size_t(index)].get(); }
    TEdit* DivisorEdit() const { return divisorEdit_.get(); }
    TEdit* BiasEdit() const { return biasEdit_.get(); }
    GcComboBox* PresetList() const { return presetList_; }
    GcButton* SaveButton() const { return saveButton_; }
    GcButton* DeleteButton() const { return deleteButton_; }

private:
    // The edit's number in min..max (the fallback for text that is not one); the bound is written
    // back when the number lies outside. "", "-" and "-0" count as 0.
    int readEdit(TEdit* edit, int min, int max, int fallback);
    void showNumber(TEdit* edit, int value);
    void kernelChanged(TEdit* edit);
    void divisorChanged();
    void biasChanged();
    void presetChosen(GcComboBox*);
    void saveClicked(GcButton*);
    void deleteClicked(GcButton*);
    void refillList();

    FxConvolution* fx_;
    std::unique_ptr<TGroupBox> matrixGroup_;
    std::vector<std::unique_ptr<TEdit>> kernelEdits_;
    std::unique_ptr<TLabel> divisorLabel_, biasLabel_;
    std::unique_ptr<TEdit> divisorEdit_, biasEdit_;
    GcComboBox* presetList_ = nullptr;
    GcButton* saveButton_ = nullptr;
    GcButton* deleteButton_ = nullptr;
    GParamSetVector presets_;
    std::string path_;
    bool writing_ = false;
};
