#pragma once

#include <string_view>

namespace vorlane {

class ListBox;

// Adds every entry directly inside `folder` whose full path contains ".txt" (letter
// case counting) to `list`, in name order; sub-folders are listed by the same test but
// never entered. An empty folder shows "目录名不能为空". The pattern is a wildcard
// ("*.*" when empty, which matches every name). Pending window events are processed
// once per entry so a long scan keeps the window alive.
void scanFolderIntoList(std::string_view folder, std::string_view pattern, ListBox* list);

// The click of a "批量选择"/"多个选择" button: empties the list, asks for a folder with
// the prompt "请选择保存位置", and scans it into the list.
void fillListFromFolder(ListBox* list);

}  // namespace vorlane
