// The store of file descriptions and its "descript.ion" files.
#include "ui/controls/Descriptions.h"

#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GSmallFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <strings.h>

DescriptION* sharedDescriptions = nullptr;

namespace {

// A "descript.ion" larger than this is no description file: it is left alone.
constexpr off_t maxFileSize = 16 << 20;

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the file form can hold the name so that it reads back: a line break never can; a
// double quote only in a name that is written bare (no blank, not in front).
bool writableName(const std::string& name)
{
    if (name.find_first_of("\r\n") != std::string::npos)
        return false;
    return name.find('"') == std::string::npos || (name[0] != '"' && name.find(' ') == std::string::npos);
}

} // namespace

std::string DescriptION::cleaned(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A character starts at every byte that is no UTF-8 continuation byte.
        if ((c & 0xC0) != 0x80 && ++characters > maxLength)
            break;
        out += (c == '\r' || c == '\n') ? ' ' : char(c);
    }
    return out;
}

void DescriptION::parse(const std::string& content, std::vector<std::string>& names, std::vector<std::string>& descriptions)
{
    names.clear();
    descriptions.clear();
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = content.substr(pos, end - pos);
        pos = end;
        // CR, LF and CR LF each end one line.
        if (pos < content.size() && content[pos] == '\r') {
            ++pos;
            if (pos < content.size() && content[pos] == '\n')
                ++pos;
        } else if (pos < content.size()) {
            ++pos;
        }
        if (line.empty())
            continue;
        std::string name, description;
        if (line[0] == '"') {
            const std::size_t quote = line.find('"', 1);
            if (quote == std::string::npos) {
                description = line.substr(1);
            } else {
                name = line.substr(1, quote - 1);
                description = line.substr(quote + 1);
            }
        } else {
            const std::size_t blank = line.find(' ');
            if (blank == std::string::npos) {
                // A name alone: described by nothing.
                name = line;
            } else {
                name = line.substr(0, blank);
                description = line.substr(blank + 1);
            }
        }
        std::size_t lead = 0;
        while (lead < description.size() && static_cast<unsigned char>(description[lead]) <= 32)
            ++lead;
        names.push_back(std::move(name));
        descriptions.push_back(description.substr(lead));
    }
}

std::string DescriptION::format(const std::vector<std::string>& names, const std::vector<std::string>& descriptions)
{
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < descriptions.size(); ++i) {
        const std::string& name = names[i];
        // Left out rather than written as lines that would read back as other entries.
        if (!writableName(name))
            continue;
        if (name.find(' ') != std::string::npos)
            out += '"' + name + '"';
        else
            out += name;
        out += ' ';
        out += descriptions[i];
        out += "\r\n";
    }
    return out;
}

bool DescriptION::read()
{
    names_.clear();
    descriptions_.clear();
    loaded_ = false;
    const std::string path = folder_ + fileName;
    std::string content;
    switch (readSmallFile(path, std::min(smallfile::kDescriptionsCap, std::uint64_t(maxFileSize)), content)) {
    case GSmallFileRead::Missing:
        // No file is an empty store that may be written.
        loaded_ = true;
        return false;
    case GSmallFileRead::Refused: return false;   // kept as it is: never written over
    case GSmallFileRead::Read: break;
    }
    parse(content, names_, descriptions_);
    loaded_ = true;
    return true;
}

bool DescriptION::write()
{
    if (folder_.empty() || !loaded_)
        return false;
    const std::string path = folder_ + fileName;
    if (names_.empty())
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    SafeFileWriter writer(path);
    if (!writer.begin())
        return false;
    const std::string content = format(names_, descriptions_);
    std::FILE* f = std::fopen(writer.tempName().c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed && writer.commit();
}

bool DescriptION::setFolder(const std::string& folder)
{
    if (folder == folder_ && loaded_)
        return false;
    folder_ = folder;
    read();
    return true;
}

int DescriptION::indexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return int(i);
    // An entry in another case (as written on a system that ignores case) belongs to this file
    // only when no file of the entry's own name is there: two files that differ in case each
    // keep their own.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        struct stat st;
        if (::strcasecmp(names_[i].c_str(), name.c_str()) == 0 && ::lstat((folder_ + names_[i]).c_str(), &st) != 0)
            return int(i);
    }
    return -1;
}

std::string DescriptION::get(const std::string& path)
{
    setFolder(folderOf(path));
    const int i = indexOf(nameOf(path));
    return i < 0 ? std::string() : descriptions_[std::size_t(i)];
}

bool DescriptION::set(const std::string& path, const std::string& text)
{
    setFolder(folderOf(path));
    if (!loaded_ || !writableName(nameOf(path)))
        return false;
    const std::string value = cleaned(text);
    const int i = indexOf(nameOf(path));
    if (i >= 0) {
        names_[std::size_t(i)] = nameOf(path);
        descriptions_[std::size_t(i)] = value;
    } else {
        names_.push_back(nameOf(path));
        descriptions_.push_back(value);
    }
    return write();
}

bool DescriptION::move(const std::string& oldPath, const std::string& newPath)
{
    setFolder(folderOf(oldPath));
    const int i = indexOf(nameOf(oldPath));
    if (i < 0 || !loaded_)
        return false;
    const std::string text = descriptions_[std::size_t(i)];
    names_.erase(names_.begin() + i);
    descriptions_.erase(descriptions_.begin() + i);
    write();
    set(newPath, text);
    return true;
}

bool DescriptION::remove(const std::string& path)
{
    setFolder(folderOf(path));
    const int i = indexOf(nameOf(path));
    if (i < 0 || !loaded_)
        return false;
    names_.erase(names_.begin() + i);
    descriptions_.erase(descriptions_.begin() + i);
    return write();
}
