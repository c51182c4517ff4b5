// Base of the tools' option panels: each tool mode makes and owns its own.
#pragma once

class ToolParamsDlg {
public:
    ToolParamsDlg() = default;
    ToolParamsDlg(const ToolParamsDlg&) = delete;
    ToolParamsDlg& operator=(const ToolParamsDlg&) = delete;
    virtual ~ToolParamsDlg();
};
