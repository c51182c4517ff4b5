// Screen.Fonts from the font database, which fontconfig fills on Linux.
#include "platform/vcl/ScreenFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <set>

std::vector<std::string> ScreenFonts()
{
    std::vector<std::string> names;
    // The set drops empty and repeated family names, while the vector keeps the database's order.
    std::set<std::string> seen;
    for (const QString& family : QFontDatabase::families()) {
        std::string name = family.toStdString();
        if (!name.empty() && seen.insert(name).second)
            names.push_back(std::move(name));
    }
    return names;
}

bool HasScreenFont(const std::string& family)
{
    // Each call rebuilds the whole list and compares names exactly, letter case included.
    const std::vector<std::string> names = ScreenFonts();
    return std::find(names.begin(), names.end(), family) != names.end();
}
