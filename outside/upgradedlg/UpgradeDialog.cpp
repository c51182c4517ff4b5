// The upgrade-offer library of this installation: shows the offer that "tavix.ini" holds in a
// box of its own. An installation whose offer file holds no text has no offer, and shows nothing.
#include "libs/GCL/GIniFile.h"
#include "platform/win32/MessageBox.h"
#include "upnotice/UpgradeDlgInterface.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) int DoModalTavixUpgradeDlg2(const char* iniPath, const char* mode,
                                                                               const char* folder, const char* extra,
                                                                               std::uint32_t ownerWindow)
{
    static_assert(std::is_same_v<decltype(&DoModalTavixUpgradeDlg2), DoModalTavixUpgradeDlg2Fn>);
    if (!iniPath || !*iniPath)
        return 0;
    const GIniFile offer(iniPath);
    const GString text = offer.readString("Offer", "Text", "");
    if (text.isEmpty())
        return 0;
    const GString title = offer.readString("Offer", "Title", "PictoMender");
    // No window owns another program's here: the box stands on its own, above the others.
    return pmwin32::messageBox({title.c_str(), text.c_str(),
                                pmwin32::MB_CLOSE | pmwin32::MB_ICONINFORMATION | pmwin32::MB_TOPMOST});
}
