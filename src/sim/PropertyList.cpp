#include "sim/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

namespace sipo::sim {

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

std::optional<Value> fromPlist(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // The library keeps every integer as 64 unsigned bits; the
            // platform's integers are signed.
            return Value(std::int64_t(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            std::string text = s ? s : "";
            std::free(s);
            return Value(std::move(text));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            Data data(bytes, bytes + length);
            std::free(bytes);
            return Value(std::move(data));
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Date{sec + usec / 1e6});
        }
        case PLIST_ARRAY: {
            Array array;
            std::uint32_t n = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < n; ++i) {
                auto v = fromPlist(plist_array_get_item(node, i));
                if (!v)
                    return std::nullopt;
                array.push_back(std::move(*v));
            }
            return Value(std::move(array));
        }
        case PLIST_DICT: {
            Dictionary dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!key)
                    break;
                std::string k = key;
                std::free(key);
                auto v = fromPlist(item);
                if (!v) {
                    std::free(it);
                    return std::nullopt;
                }
                dict.emplace(std::move(k), std::move(*v));
            }
            std::free(it);
            return Value(std::move(dict));
        }
        default:
            return std::nullopt;
    }
}

// None for values a property list cannot hold (elements, geometry).
plist_t toPlist(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::boolean:
            return plist_new_bool(*value.asBool());
        case Value::Kind::integer:
            return plist_new_uint(std::uint64_t(*value.asInteger()));
        case Value::Kind::real:
            return plist_new_real(*value.asReal());
        case Value::Kind::text:
            return plist_new_string(value.asText()->c_str());
        case Value::Kind::data: {
            auto* d = value.asData();
            return plist_new_data(reinterpret_cast<const char*>(d->data()), d->size());
        }
        case Value::Kind::date: {
            double t = value.asDate()->secondsSinceReferenceDate;
            auto sec = std::int32_t(t);
            return plist_new_date(sec, std::int32_t((t - sec) * 1e6));
        }
        case Value::Kind::array: {
            plist_t array = plist_new_array();
            for (auto& v : *value.asArray()) {
                if (plist_t item = toPlist(v))
                    plist_array_append_item(array, item);
            }
            return array;
        }
        case Value::Kind::dictionary: {
            plist_t dict = plist_new_dict();
            for (auto& [k, v] : *value.asDictionary()) {
                if (plist_t item = toPlist(v))
                    plist_dict_set_item(dict, k.c_str(), item);
            }
            return dict;
        }
        default:
            return nullptr;
    }
}

// Whether the digits of an <integer> lie beyond the signed 64-bit range.
bool beyondInt64(std::string_view number) {
    bool negative = !number.empty() && number.front() == '-';
    if (!number.empty() && (number.front() == '-' || number.front() == '+'))
        number.remove_prefix(1);
    while (number.size() > 1 && number.front() == '0')
        number.remove_prefix(1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
    return number.size() > limit.size() || (number.size() == limit.size() && number > limit);
}

// The library wraps an integer beyond the signed 64-bit range into another
// value (2^64 - 1 becomes -1). On the platform such a number does not bridge
// to a signed integer and stays the number it is: read it as a real.
std::string keepingWideIntegers(const std::string& xml) {
    constexpr std::string_view open = "<integer>", close = "</integer>";
    std::string out;
    std::size_t at = 0;
    while (true) {
        std::size_t start = xml.find(open, at);
        std::size_t end = start == std::string::npos ? start : xml.find(close, start);
        if (end == std::string::npos)
            break;
        std::string_view number(xml.data() + start + open.size(), end - start - open.size());
        std::size_t first = number.find_first_not_of(" \t\r\n");
        std::size_t last = number.find_last_not_of(" \t\r\n");
        number = first == std::string_view::npos ? std::string_view()
                                                 : number.substr(first, last - first + 1);
        out.append(xml, at, start - at);
        if (beyondInt64(number))
            out.append("<real>").append(number).append("</real>");
        else
            out.append(xml, start, end + close.size() - start);
        at = end + close.size();
    }
    out.append(xml, at, std::string::npos);
    return out;
}

}  // namespace

std::optional<Value> parsePropertyList(const std::string& given) {
    if (given.empty() || given.size() > UINT32_MAX)
        return std::nullopt;
    const std::string bytes = given.starts_with("bplist") ? given : keepingWideIntegers(given);
    if (bytes.size() > UINT32_MAX)
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    Plist owner(root);
    return fromPlist(root);
}

std::string serializePropertyList(const Dictionary& dictionary) {
    Plist root(toPlist(Value(dictionary)));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string text(xml ? xml : "", length);
    plist_to_xml_free(xml);
    return text;
}

std::optional<Dictionary> readPropertyListFile(const std::filesystem::path& file,
                                               std::string& reason) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "die Datei lässt sich nicht lesen";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        reason = "die Datei lässt sich nicht lesen";
        return std::nullopt;
    }
    auto value = parsePropertyList(bytes.str());
    if (!value) {
        reason = "sie ist keine Eigenschaftsliste";
        return std::nullopt;
    }
    auto* dict = value->asDictionary();
    if (!dict) {
        reason = "sie enthält kein Verzeichnis von Schlüsseln";
        return std::nullopt;
    }
    return *dict;
}

bool writePropertyListFile(const std::filesystem::path& file, const Dictionary& dictionary,
                           std::string& reason) {
    std::string text = serializePropertyList(dictionary);
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace sipo::sim
