#pragma once

#include <string>
#include <string_view>

#include "text/TextCodec.h"

// The gbk display codec under the names the gbk-only code knows it by; see TextCodec.h.
namespace vorlane {

std::u16string decodeGbk(std::string_view bytes);

using GbkEncodeResult = EncodeResult;

GbkEncodeResult encodeGbk(std::u16string_view characters);
// True when every character of the input has a GBK form.
bool gbkCanEncode(std::u16string_view characters);

}  // namespace vorlane
