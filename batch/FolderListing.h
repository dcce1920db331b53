#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Qt-free half of the folder scan, shared with the command-line companion.
namespace vorlane {

// `folder` with a trailing separator (none added when it already ends in one).
std::string folderWithSeparator(std::string_view folder);

// Natural order: runs of ASCII digits compare as numbers (第2章 before 第10章), everything
// else byte by byte; names equal by value ("02", "2") fall back to byte order.
bool naturalLess(std::string_view a, std::string_view b);

// The names directly inside `folder` that match the wildcard `pattern` ("*.*" and "*"
// match every name), without "." and "..", in natural order. The directory is read in one
// go and closed before this returns.
std::vector<std::string> folderNames(std::string_view folder, std::string_view pattern);

// The full paths a folder scan lists: folder + name wherever that contains ".txt"
// (letter case counting). Sub-folders pass the same test and are never entered.
std::vector<std::string> txtPathsInFolder(std::string_view folder);

}  // namespace vorlane
