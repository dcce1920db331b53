#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

// How the fuzz targets read their input: an options byte, then fields separated by NUL
// bytes. A NUL is what cuts every Text, so no field can carry one anyway, and corpus
// files stay easy to write by hand (printf 'O find\0replacement\0text').
namespace vorlane::fuzz {

// A broken promise ends the run so the fuzzer keeps the input.
inline void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Input {
    unsigned char options = 0;
    std::vector<std::string_view> fields;
    // The field at `index`, empty when the input has fewer.
    std::string_view field(std::size_t index) const {
        return index < fields.size() ? fields[index] : std::string_view();
    }
};

inline Input splitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
    Input input;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (!rest.empty()) {
        input.options = static_cast<unsigned char>(rest.front());
        rest.remove_prefix(1);
    }
    while (input.fields.size() + 1 < count) {
        const std::size_t nul = rest.find('\0');
        if (nul == std::string_view::npos) {
            break;
        }
        input.fields.push_back(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    input.fields.push_back(rest);  // the last field keeps any NUL: the code must cut it
    return input;
}

}  // namespace vorlane::fuzz
