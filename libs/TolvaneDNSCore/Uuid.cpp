/*
 * Makes random identifiers and converts them to and from text. Reading takes either letter case
 * and writing gives upper case, so a round trip keeps the bytes but may change the text.
 */
#include "Uuid.h"

#include <array>
#include <random>

namespace dns {

Uuid Uuid::random() {
    // One device per thread, so concurrent calls share no state.
    static thread_local std::random_device device;
    Uuid uuid;
    for (std::size_t i = 0; i < uuid.bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t k = 0; k < 4; ++k)
            uuid.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // The high digit becomes 4, the version: 0x3C turns into 0x4C. Below, the top two bits become
    // 10, the variant: 0xFF turns into 0xBF.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

namespace {

// Each byte's value as a hex digit, or -1.
constexpr auto kHexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<std::int8_t>(c);
    for (int c = 0; c < 6; ++c) {
        values['a' + c] = static_cast<std::int8_t>(10 + c);
        values['A' + c] = static_cast<std::int8_t>(10 + c);
    }
    return values;
}();

} // namespace

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // Where each byte's two digits start.
    static constexpr std::uint8_t kDigits[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    Uuid uuid;
    // Goes negative once a lookup gives -1, as OR keeps the sign bit; digits of 0 to 15 never set
    // it. One test after the loop therefore covers all 32 digits.
    int invalid = 0;
    for (std::size_t byte = 0; byte < 16; ++byte) {
        // Without the cast, a character above 0x7F could be a negative index where char is signed.
        const int high = kHexValues[static_cast<unsigned char>(text[kDigits[byte]])];
        const int low = kHexValues[static_cast<unsigned char>(text[kDigits[byte] + 1u])];
        invalid |= high | low;
        uuid.bytes[byte] = static_cast<std::uint8_t>((high & 0xF) << 4 | (low & 0xF));
    }
    if (invalid < 0)
        return std::nullopt;
    return uuid;
}

std::string Uuid::toString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace dns
