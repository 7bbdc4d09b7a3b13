// The bytes of a property-list file made fit for the property-list library.
//
// The library trusts what it is given: a text holding U+0000 trips its
// assertions, and its parser and its own freeing descend recursively, so a
// file nested deeply enough overflows the stack. `checkPropertyList` looks at
// the bytes first, without recursion of its own (an explicit stack for the
// binary form, a running count of open elements for XML), and refuses what
// the library cannot take. It also brings the encodings other writers use to
// the one the library reads: a UTF-8 byte-order mark is dropped, UTF-16 XML
// becomes UTF-8.
//
// Nothing is kept between calls; safe to call with any bytes at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace sipo::sim {

// Deeper than any settings a person keeps, shallow enough for every recursive
// step after the check (the library's, the conversion into a Value, freeing).
inline constexpr std::size_t propertyListMaximumDepth = 256;
// The binary form may refer to one object from many places; the library
// copies it at each, so the elements it would build are counted, not the
// objects in the file.
inline constexpr std::size_t propertyListMaximumElements = 1'000'000;

// The bytes to hand to the library, or none and a reason a person can read.
std::optional<std::string> checkPropertyList(std::string bytes, std::string& reason);

}  // namespace sipo::sim
