#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Encoding.h"

// How a file's encoding is found when it is not given, and how a given one is taken.
namespace vorlane {

// How a file is taken when its encoding is not given.
struct Detection {
    Encoding encoding = Encoding::Gbk;
    std::size_t bomLength = 0;  // a UTF-8 byte-order mark: kept in the output, never searched
    bool refused = false;       // a UTF-16 or UTF-32 file: no encoding of ours
    std::string_view refusedAs;  // "UTF-16" or "UTF-32" when refused
    // detectEncodingQuickly only: gbk stands for gbk or gb18030, whether a four-byte
    // character occurs not looked at.
    bool fourByteUnknown = false;
};

// A UTF-8 BOM gives utf-8; otherwise strictly valid UTF-8 holding at least one
// multi-byte sequence is utf-8 — unless it is short (under 4 KiB), also well-formed GBK,
// and its UTF-8 reading is implausible (a code point such text never holds, or bare
// accented Latin, Greek or Cyrillic letters where the GBK reading is all common Chinese):
// then gbk; otherwise gb18030 when a four-byte character occurs; otherwise gbk. A text
// given in pieces (EncodingSniffer) is not judged so. `rawStart` is the file's first bytes before
// any cut at a NUL (a UTF-32 big-endian mark starts with NULs); empty means `bytes` is the whole
// file.
Detection detectEncoding(std::string_view bytes, std::string_view rawStart = {});
// The same without the walk that tells gb18030 from gbk: a text that is not UTF-8 is gbk
// with fourByteUnknown set, for a caller that walks the text itself anyway.
Detection detectEncodingQuickly(std::string_view bytes, std::string_view rawStart = {});

// The same detection over a text given in pieces, for files read a piece at a time.
// Every piece but the last must end right after a byte that ends every character in all
// three encodings (endsEveryCharacter for gb18030: below 0x30, or 0x3A to 0x7F), so that
// each piece can be looked at alone.
class EncodingSniffer {
  public:
    // `fourByte`: false leaves out the walk for GB18030's four-byte characters.
    explicit EncodingSniffer(std::string_view rawStart, bool fourByte = true);
    // `last`: no piece follows (saves a walk that can no longer change the answer).
    void feed(std::string_view piece, bool last = false);
    // True when no later piece can change the answer.
    bool settled() const;
    Detection result() const;

  private:
    std::string rawStart_;
    bool first_ = true;
    bool bom_ = false;
    bool multiByte_ = false;
    bool validUtf8_ = true;
    bool fourByte_ = false;
    bool lookForFourByte_ = true;
};

// The detection when `forced` is empty, otherwise the forced encoding (a UTF-8 BOM is
// still kept out of the search when the forced encoding is utf-8; a UTF-16 or UTF-32
// mark is still refused).
Detection takeEncoding(std::string_view bytes, std::string_view rawStart,
                       std::optional<Encoding> forced);
// The same from a detection already made.
Detection takeEncoding(Detection detected, std::optional<Encoding> forced);

}  // namespace vorlane
