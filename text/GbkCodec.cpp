/*
 * Forwards each GBK call to the shared text codec with Encoding::Gbk, so both give the same
 * results.
 */
#include "GbkCodec.h"

namespace vorlane {

std::u16string decodeGbk(std::string_view bytes) {
    return decodeText(Encoding::Gbk, bytes);
}

GbkEncodeResult encodeGbk(std::u16string_view characters) {
    return encodeText(Encoding::Gbk, characters);
}

bool gbkCanEncode(std::u16string_view characters) {
    return canEncode(Encoding::Gbk, characters);
}

}  // namespace vorlane
