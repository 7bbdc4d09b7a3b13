// UTF-8 as text from outside meets it: a settings file or a script may hold
// any bytes, while JSON and the property list library need valid sequences.
//
//   std::size_t n = utf8SequenceAt(text, i);   // 0: no valid sequence at i
//
// Checks the form only (lead byte and continuation bytes), as the readers
// that follow need; overlong forms and surrogates pass, as they do there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sipo::sim {

// The length of the valid UTF-8 sequence that starts at `i`, or 0.
inline std::size_t utf8SequenceAt(const std::string& text, std::size_t i) {
    auto c = std::uint8_t(text[i]);
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((std::uint8_t(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

}  // namespace sipo::sim
