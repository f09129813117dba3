#include "Printable.h"

#include <cstddef>

namespace {

void AppendEscaped(std::string& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

// The forms of a UTF-8 sequence by its lead byte: the bits that mark the
// form, the bits of the code point the lead byte carries, the sequence's
// length and the smallest code point that form may encode.
struct SequenceForm {
    unsigned char mark;
    unsigned char markMask;
    std::size_t length;
    char32_t smallest;
};
constexpr SequenceForm kForms[] = {{0xC0, 0xE0, 2, 0x80}, {0xE0, 0xF0, 3, 0x800}, {0xF0, 0xF8, 4, 0x10000}};

// The length of the UTF-8 sequence at the start of `bytes` and the code
// point it encodes, or 0 when it is not a valid, shortest-form sequence.
std::size_t DecodeUtf8(std::string_view bytes, char32_t* point)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        *point = lead;
        return 1;
    }
    for (const SequenceForm& form : kForms) {
        if ((lead & form.markMask) != form.mark)
            continue;
        if (bytes.size() < form.length)
            return 0;
        char32_t value = lead & ~form.markMask & 0xFF;
        for (std::size_t i = 1; i < form.length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[i]);
            if ((next & 0xC0) != 0x80)
                return 0;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < form.smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return 0;
        *point = value;
        return form.length;
    }
    return 0;
}

bool IsSafe(char32_t point)
{
    if (point < 0x20 || point == 0x7F || point == '\\')
        return false;
    if (point >= 0x80 && point <= 0x9F)
        return false; // C1 controls: 0x9B is a CSI to some terminals
    switch (point) {
    case 0x061C:          // Arabic letter mark
    case 0x200E:          // left-to-right and right-to-left marks
    case 0x200F:
    case 0x2028:          // line and paragraph separators
    case 0x2029:
    case 0xFEFF:          // zero-width no-break space
        return false;
    default:
        break;
    }
    // Embeddings, overrides and isolates, which reorder what follows them.
    return !(point >= 0x202A && point <= 0x202E) && !(point >= 0x2066 && point <= 0x2069);
}

} // namespace

std::string Printable(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(bytes, &point);
        const std::size_t taken = length == 0 ? 1 : length;
        if (length != 0 && IsSafe(point))
            out.append(bytes.substr(0, taken));
        else
            AppendEscaped(out, bytes.substr(0, taken));
        bytes.remove_prefix(taken);
    }
    return out;
}
