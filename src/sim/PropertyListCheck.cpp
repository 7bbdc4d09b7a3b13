#include "sim/PropertyListCheck.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace sipo::sim {

namespace {

const char notAPropertyList[] = "sie ist keine Eigenschaftsliste";
const char tooDeep[] = "sie ist zu tief verschachtelt";
const char tooMany[] = "sie enthält zu viele Werte";
const char holdsNul[] = "ein Text in ihr enthält das Zeichen U+0000";

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 text in either byte order, as UTF-8; none for a broken surrogate.
std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian) {
    auto unit = [&](std::size_t i) {
        auto hi = std::uint8_t(bytes[i]), lo = std::uint8_t(bytes[i + 1]);
        return bigEndian ? std::uint32_t(hi << 8 | lo) : std::uint32_t(lo << 8 | hi);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xDC00 && c < 0xE000)
            return std::nullopt;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 3 >= bytes.size())
                return std::nullopt;
            std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low >= 0xE000)
                return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, c);
    }
    return out;
}

// UTF-16 XML is recognised by its byte-order mark, or without one by the
// first character, which is always "<".
std::optional<std::string> asUtf8(std::string bytes) {
    std::string_view view(bytes);
    if (startsWith(view, "\xEF\xBB\xBF"))
        return bytes.substr(3);
    if (startsWith(view, "\xFE\xFF"))
        return fromUtf16(view.substr(2), true);
    if (startsWith(view, "\xFF\xFE"))
        return fromUtf16(view.substr(2), false);
    if (startsWith(view, std::string_view("\0<", 2)))
        return fromUtf16(view, true);
    if (startsWith(view, std::string_view("<\0", 2)))
        return fromUtf16(view, false);
    return bytes;
}

// A character reference that stands for U+0000 (&#0;, &#x00;, ...).
bool referencesNul(std::string_view xml) {
    for (std::size_t at = xml.find("&#"); at != std::string_view::npos;
         at = xml.find("&#", at + 2)) {
        std::size_t i = at + 2;
        if (i < xml.size() && (xml[i] == 'x' || xml[i] == 'X'))
            ++i;
        std::size_t digits = i;
        while (i < xml.size() && xml[i] == '0')
            ++i;
        if (i > digits && i < xml.size() && xml[i] == ';')
            return true;
    }
    return false;
}

// Every element that is opened and not closed on the spot deepens the
// nesting; markup that holds no elements (comments, CDATA, declarations,
// processing instructions) is stepped over whole.
bool xmlWithinDepth(std::string_view xml) {
    std::size_t depth = 0;
    std::size_t i = 0;
    auto skipPast = [&](std::string_view end) {
        std::size_t at = xml.find(end, i);
        i = at == std::string_view::npos ? xml.size() : at + end.size();
    };
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        std::string_view rest = xml.substr(i);
        if (startsWith(rest, "<!--")) {
            skipPast("-->");
        } else if (startsWith(rest, "<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWith(rest, "<!") || startsWith(rest, "<?")) {
            skipPast(">");
        } else if (startsWith(rest, "</")) {
            depth -= depth > 0;
            skipPast(">");
        } else {
            skipPast(">");
            bool closedOnTheSpot = i >= 2 && xml[i - 2] == '/';
            if (!closedOnTheSpot && ++depth > propertyListMaximumDepth)
                return false;
        }
    }
    return true;
}

std::optional<std::string> checkXml(std::string bytes, std::string& reason) {
    auto utf8 = asUtf8(std::move(bytes));
    if (!utf8) {
        reason = notAPropertyList;
        return std::nullopt;
    }
    if (utf8->find('\0') != std::string::npos || referencesNul(*utf8)) {
        reason = holdsNul;
        return std::nullopt;
    }
    if (!xmlWithinDepth(*utf8)) {
        reason = tooDeep;
        return std::nullopt;
    }
    return utf8;
}

// The binary form ("bplist00"): objects found through an offset table, the
// top object and the table's place given by a 32-byte trailer.
class BinaryPropertyList {
  public:
    explicit BinaryPropertyList(std::string_view bytes) : bytes_(bytes) {}

    // Empty when the library may be given the bytes.
    std::string fault() {
        if (!readTrailer())
            return notAPropertyList;
        struct Pending {
            std::uint64_t object;
            std::size_t depth;
        };
        std::vector<Pending> pending{{top_, 1}};
        std::size_t elements = 0;
        while (!pending.empty()) {
            Pending p = pending.back();
            pending.pop_back();
            if (++elements > propertyListMaximumElements)
                return tooMany;
            if (p.depth > propertyListMaximumDepth)
                return tooDeep;
            std::vector<std::uint64_t> children;
            if (std::string fault = visit(p.object, children); !fault.empty())
                return fault;
            for (std::uint64_t child : children)
                pending.push_back({child, p.depth + 1});
        }
        return {};
    }

  private:
    static constexpr std::size_t headerSize = 8;
    static constexpr std::size_t trailerSize = 32;

    std::optional<std::uint64_t> number(std::uint64_t at, std::uint64_t width) const {
        if (width == 0 || width > 8 || at > bytes_.size() || width > bytes_.size() - at)
            return std::nullopt;
        std::uint64_t n = 0;
        for (std::uint64_t k = 0; k < width; ++k)
            n = n << 8 | std::uint8_t(bytes_[at + k]);
        return n;
    }

    bool readTrailer() {
        if (bytes_.size() < headerSize + trailerSize)
            return false;
        std::uint64_t t = bytes_.size() - trailerSize;
        offsetWidth_ = std::uint8_t(bytes_[t + 6]);
        refWidth_ = std::uint8_t(bytes_[t + 7]);
        auto count = number(t + 8, 8), top = number(t + 16, 8), table = number(t + 24, 8);
        if (!count || !top || !table || offsetWidth_ == 0 || offsetWidth_ > 8 || refWidth_ == 0 ||
            refWidth_ > 8 || *top >= *count || *table < headerSize || *table > t ||
            *count > (t - *table) / offsetWidth_)
            return false;
        objects_ = *count;
        top_ = *top;
        table_ = *table;
        return true;
    }

    // The length of a string, data or collection: in the marker's low four
    // bits, or when those are all set, in an integer object right after it.
    std::optional<std::uint64_t> length(std::uint64_t& at) const {
        std::uint8_t marker = std::uint8_t(bytes_[at++]);
        if ((marker & 0x0F) != 0x0F)
            return marker & 0x0F;
        if (at >= table_ || (std::uint8_t(bytes_[at]) & 0xF0) != 0x10)
            return std::nullopt;
        std::uint64_t width = std::uint64_t(1) << (std::uint8_t(bytes_[at]) & 0x0F);
        auto n = number(at + 1, width);
        at += 1 + width;
        return n;
    }

    std::string visit(std::uint64_t object, std::vector<std::uint64_t>& children) const {
        if (object >= objects_)
            return notAPropertyList;
        auto offset = number(table_ + object * offsetWidth_, offsetWidth_);
        if (!offset || *offset < headerSize || *offset >= table_)
            return notAPropertyList;
        std::uint64_t at = *offset;
        std::uint8_t kind = std::uint8_t(bytes_[at]) >> 4;
        if (kind != 0x5 && kind != 0x6 && kind != 0xA && kind != 0xC && kind != 0xD)
            return {};
        auto n = length(at);
        if (!n)
            return notAPropertyList;
        std::uint64_t unit = kind == 0x5   ? 1
                             : kind == 0x6 ? 2
                             : kind == 0xD ? 2 * refWidth_
                                           : refWidth_;
        if (*n > (table_ - std::min(at, table_)) / unit)
            return notAPropertyList;
        if (kind == 0x5 || kind == 0x6)
            return holdsNulUnit(at, *n, unit) ? holdsNul : std::string();
        std::uint64_t refs = kind == 0xD ? 2 * *n : *n;
        for (std::uint64_t k = 0; k < refs; ++k)
            children.push_back(*number(at + k * refWidth_, refWidth_));
        return {};
    }

    bool holdsNulUnit(std::uint64_t at, std::uint64_t count, std::uint64_t unit) const {
        for (std::uint64_t k = 0; k < count; ++k) {
            if (*number(at + k * unit, unit) == 0)
                return true;
        }
        return false;
    }

    std::string_view bytes_;
    std::uint64_t objects_ = 0, top_ = 0, table_ = 0;
    std::uint64_t offsetWidth_ = 0, refWidth_ = 0;
};

}  // namespace

std::optional<std::string> checkPropertyList(std::string bytes, std::string& reason) {
    if (!startsWith(bytes, "bplist"))
        return checkXml(std::move(bytes), reason);
    if (std::string fault = BinaryPropertyList(bytes).fault(); !fault.empty()) {
        reason = fault;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace sipo::sim
