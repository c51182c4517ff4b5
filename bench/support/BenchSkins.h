// The skins the build draws, put into the toolkit context once for a whole benchmark run.
#pragma once
#include "tests/support/BuildPaths.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/win32/Resources.h"

#include <memory>

namespace pmbench {

struct Skins {
    Skins()
    {
        pmwin32::setResourceFolder(pmtest::binPath("/resources/"));
        guiContext().programFolder = pmtest::binPath("/").c_str();
        guiContext().loaderSrv = &loader;
        service = std::make_unique<SkinSrv>();
        guiContext().skinSrv = service.get();
    }
    LoaderSrv loader;
    std::unique_ptr<SkinSrv> service;
};

// Made on first use, kept to the end of the run.
inline Skins& skins()
{
    static auto* s = new Skins;
    return *s;
}

} // namespace pmbench
