#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane {

// An immutable byte string that never holds a NUL byte: text in one of the encodings of
// Encoding.h (GBK unless something says otherwise).
// Making a Text from bytes keeps the bytes up to (not including) the first NUL.
class Text {
  public:
    Text() = default;
    explicit Text(std::string_view bytes);
    explicit Text(std::string&& bytes);
    explicit Text(const char* bytes) : Text(std::string_view(bytes)) {}

    std::string_view view() const { return bytes_; }
    operator std::string_view() const { return bytes_; }  // NOLINT: a Text is its bytes
    const std::string& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    unsigned char byteAt(std::size_t index) const {
        return static_cast<unsigned char>(bytes_[index]);
    }
    // Hands the bytes over without a copy; the Text is left empty.
    std::string release() && { return std::move(bytes_); }

    friend bool operator==(const Text&, const Text&) = default;
    friend std::strong_ordering operator<=>(const Text& a, const Text& b) {
        return a.bytes_.compare(b.bytes_) <=> 0;
    }

  private:
    std::string bytes_;
};

}  // namespace vorlane
