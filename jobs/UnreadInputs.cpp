/*
 * Tracks listed input files that have not been read yet, each keyed by a normalized path, so that
 * an output landing on one of them can be refused.
 */
#include "UnreadInputs.h"

#include <filesystem>

namespace vorlane {

std::string pathKey(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    // When canonicalizing fails, the key falls back to the absolute path with "." and ".." folded
    // lexically, without resolving links.
    if (error) {
        return std::filesystem::absolute(path, error).lexically_normal().string();
    }
    return canonical.string();
}

UnreadInputs::UnreadInputs(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code error;
        // A file listed twice is counted twice and stays unread until it has been read twice;
        // empty or missing paths are not counted.
        if (!input.empty() && std::filesystem::exists(input, error)) {
            ++unread_[pathKey(input)];
        }
    }
}

void UnreadInputs::read(const std::string& input) {
    const auto found = unread_.find(pathKey(input));
    if (found != unread_.end() && --found->second == 0) {
        unread_.erase(found);
    }
}

bool UnreadInputs::wouldReplace(const std::string& output) const {
    return !unread_.empty() && unread_.count(pathKey(output)) != 0;
}

std::string UnreadInputs::reason(const std::string& output) {
    return "输出 " + output + " 是列表里还没有读取的文件，为了不覆盖它，没有写出结果";
}

}  // namespace vorlane
