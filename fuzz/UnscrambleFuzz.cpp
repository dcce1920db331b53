// unscrambleText on arbitrary bytes: never crashes, never gives more bytes than it was
// handed, reports a mismatch only with an empty result, calls a text not scrambled only
// when its restored bytes hold no "*" (and then never a mismatch); and scrambling then
// unscrambling under a usable pass phrase gives the plain text back.
#include <cstdlib>

#include "FuzzInput.h"
#include "text/Scrambler.h"
#include "text/Text.h"

using namespace vorlane;
using fuzz::check;

namespace {

// Pass phrases the format can carry: two bytes or more (shorter marked texts are only
// reversed), no "*" (the separator) and no outer spaces (the tail is compared trimmed).
bool usablePass(std::string_view pass) {
    return pass.size() >= 2 && pass.find('*') == std::string_view::npos && pass.front() != ' ' &&
           pass.back() != ' ';
}

}  // namespace

// Input: options, pass phrase, NUL, bytes. Options bit 0/1 pick the pass phrase: the
// input's, the one for files or the caption's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input input = fuzz::splitInput(data, size, 2);
    std::string_view pass = input.field(0);
    if ((input.options & 3) == 1) {
        pass = filePass;
    } else if ((input.options & 3) == 2) {
        pass = captionPass;
    }
    const std::string_view bytes = input.field(1);
    const Text asText(bytes);

    const UnscrambleResult checked = unscrambleChecked(bytes, pass);
    check(checked.text.size() <= asText.size());
    check(!checked.mismatch || checked.text.empty());
    check(!(checked.mismatch && checked.notScrambled));
    check(!checked.notScrambled || checked.text.view().find('*') == std::string_view::npos);
    check(unscrambleText(bytes, pass) == checked.text);

    const Text passText(pass);
    if (usablePass(passText) && asText.size() <= 4096) {
        const Text scrambled = scrambleText(asText, passText);
        const UnscrambleResult back = unscrambleChecked(scrambled, passText);
        check(!back.mismatch);
        check(!back.notScrambled);
        check(back.text == asText);
    }
    return 0;
}
