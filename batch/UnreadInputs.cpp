/*
 * Tracks, per path key, how many listed inputs that existed at the start are still unread, so that
 * an output path can be checked against them. Both constructors count each existing input under
 * its key. readKey counts one down and drops the entry at zero, so a path listed twice stays
 * guarded until both listings are read.
 */
#include "UnreadInputs.h"

#include <filesystem>

namespace vorlane {

std::string pathKey(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error) {
        // When weakly_canonical fails, an absolute, lexically normalised path is used instead, and
        // links are not resolved.
        return std::filesystem::absolute(path, error).lexically_normal().string();
    }
    return canonical.string();
}

UnreadInputs::UnreadInputs(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code error;
        if (!input.empty() && std::filesystem::exists(input, error)) {
            ++unread_[pathKey(input)];
        }
    }
}

UnreadInputs::UnreadInputs(const std::vector<std::string>& inputs,
                           const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code error;
        if (!inputs[i].empty() && std::filesystem::exists(inputs[i], error)) {
            ++unread_[keys[i]];
        }
    }
}

void UnreadInputs::readKey(const std::string& key) {
    const auto found = unread_.find(key);
    if (found != unread_.end() && --found->second == 0) {
        unread_.erase(found);
    }
}

std::string UnreadInputs::reason(const std::string& output) {
    return "输出 " + output + " 是列表里还没有读取的文件，为了不覆盖它，没有写出结果";
}

}  // namespace vorlane
