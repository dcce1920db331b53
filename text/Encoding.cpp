/*
 * Maps each Encoding to its lower-case name and its message label through one table, and turns a
 * name back into an Encoding, ignoring ASCII letter case.
 */
#include "Encoding.h"

#include <cstddef>
#include <string>

namespace vorlane {

namespace {
struct Names {
    std::string_view name;
    std::string_view label;
};
// Rows follow the enumerators' order, since both lookups index by the enum's value: Gbk is row 0
// and Utf8 is row 2.
constexpr Names kNames[] = {{"gbk", "GBK"}, {"gb18030", "GB18030"}, {"utf-8", "UTF-8"}};
}  // namespace

std::string_view encodingName(Encoding encoding) {
    return kNames[static_cast<std::size_t>(encoding)].name;
}

std::string_view encodingLabel(Encoding encoding) {
    return kNames[static_cast<std::size_t>(encoding)].label;
}

std::optional<Encoding> encodingFromName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (lower == "gbk") {
        return Encoding::Gbk;
    }
    if (lower == "gb18030") {
        return Encoding::Gb18030;
    }
    if (lower == "utf-8" || lower == "utf8") {
        return Encoding::Utf8;
    }
    return std::nullopt;
}

}  // namespace vorlane
