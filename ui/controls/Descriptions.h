// The store of file descriptions: one text per file, kept in a file named "descript.ion" in the
// files' own folder, read and written whole. The store holds one folder at a time; every
// operation first switches to the folder of its path.
//
// File form: one line per described file, "name description", or "\"name with blanks\" description";
// the writer ends every line with CR LF, the reader takes CR, LF and CR LF each as a line end. A
// name the form cannot hold is left out when writing, so that it never corrupts the other lines.
#pragma once
#include <string>
#include <vector>

class DescriptION {
public:
    // The longest description the store keeps, in characters.
    static constexpr std::size_t maxLength = 3800;
    static constexpr const char* fileName = "descript.ion";

    // Switches to the folder (with its trailing "/") unless it is the one held (compared exactly)
    // and reads its file; false when it was the one held.
    bool setFolder(const std::string& folder);
    const std::string& folder() const { return folder_; }
    // Reads the held folder's file; false, with an empty store, when there is none or it cannot
    // be read (the folder is then not kept as loaded, so it is never rewritten from nothing).
    bool read();
    // Writes the held folder's file anew (a temporary file renamed over it), or removes it when
    // the store is empty; false for no folder, a folder whose file could not be read, or a
    // failed write (the old file then stays).
    bool write();

    // The description of the file; "" for none. A name is looked up exactly first; an entry that
    // differs only in case counts when there is no exact one and no file of the entry's own name.
    std::string get(const std::string& path);
    // Gives the file the text (line ends become blanks, cut to maxLength characters) and writes;
    // false, with nothing changed, for a name the file form cannot hold (a line break, or a double
    // quote with a blank or in front).
    bool set(const std::string& path, const std::string& text);
    // Moves the description from one path to the other; false when the old one has none.
    bool move(const std::string& oldPath, const std::string& newPath);
    // Drops the file's description; false when it has none.
    bool remove(const std::string& path);

    // Tests read the lists.
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<std::string>& descriptions() const { return descriptions_; }

    // The text as the store keeps it: CR and LF become blanks, cut to maxLength characters.
    static std::string cleaned(const std::string& text);
    // Parses the file's text into the two lists (tests and the fuzz target call it directly).
    static void parse(const std::string& content, std::vector<std::string>& names, std::vector<std::string>& descriptions);
    // The file's text for the two lists.
    static std::string format(const std::vector<std::string>& names, const std::vector<std::string>& descriptions);

private:
    int indexOf(const std::string& name) const;

    std::string folder_;
    bool loaded_ = false;
    std::vector<std::string> names_;
    std::vector<std::string> descriptions_;
};

// The store while an image browser exists; null otherwise.
extern DescriptION* sharedDescriptions;
