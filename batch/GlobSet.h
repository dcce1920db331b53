#pragma once

#include <string>
#include <string_view>
#include <vector>

// File masks in the style of ignore files: `*.txt`, `**/草稿/**`, `!*.bak.txt`. A mask
// without a slash (a trailing one aside) matches a name at any depth; one with a slash is
// taken from the top folder (a leading slash says so too). `*` and `?` never match a
// slash, `**` matches any number of folders, `[...]` a byte of a set (`[!...]` one not in
// it), `\` takes the next byte as it is. A trailing slash matches folders only.
//
// Of the masks that match a path, the last one given decides: a plain mask takes the path
// in, a mask with `!` leaves it out. A file that no mask matches is left out when there is
// a plain mask at all, and taken otherwise; a folder no mask leaves out is entered.
// Paths are bytes, relative to the top folder, with '/' between names.
namespace vorlane {

class GlobSet {
  public:
    GlobSet() = default;
    explicit GlobSet(const std::vector<std::string>& masks);

    // What a folder walk takes when it is given no mask: *.txt files, and not this
    // program's own outputs (*.bak.txt).
    static GlobSet defaultForFolders();

    bool empty() const { return masks_.empty(); }
    // The file at `path` is taken.
    bool takesFile(std::string_view path) const;
    // The folder at `path` is entered (false only when a mask leaves it out itself).
    bool entersFolder(std::string_view path) const;

  private:
    struct Mask {
        std::string pattern;  // anchored at the top folder when it holds a slash
        bool exclude = false;
        bool foldersOnly = false;
        bool anchored = false;
    };
    // The last mask that matches, or null.
    const Mask* decide(std::string_view path, bool isFolder) const;

    std::vector<Mask> masks_;
    bool anyInclude_ = false;
};

// `pattern` against `text` with the mask syntax above, the whole of both.
bool globMatch(std::string_view pattern, std::string_view text);

}  // namespace vorlane
