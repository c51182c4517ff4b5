// Base of the tools' option panels.
#include "toolpanels/ToolParamsDlg.h"

ToolParamsDlg::~ToolParamsDlg() = default;
