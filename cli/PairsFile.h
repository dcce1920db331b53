#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

// The pairs file of the command-line batch replace: one pair a line, find TAB
// replacement, GBK bytes, LF or CR LF line ends, escapes \t \n \r \\, blank lines
// skipped. Backslashes are looked at character by character, so a GBK trail byte
// that happens to be 0x5C is never taken for an escape.
namespace vorlane {

struct Pair {
    Text find;
    Text replacement;
};

struct PairsFileResult {
    std::vector<Pair> pairs;
    bool ok = true;
    int errorLine = 0;  // 1-based
    std::string error;  // what is wrong with that line (UTF-8)
};

PairsFileResult parsePairsFile(std::string_view bytes);

}  // namespace vorlane
