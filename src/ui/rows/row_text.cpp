/*
 * Text helpers that the row builders share: joining, initials, colors, presence words and role
 * badges. Input they do not know leads to a default and not to an error, so a row can still be
 * drawn from a record with odd values.
 */
#include "ui/rows/row_text.hpp"

#include <array>

#include "util/shell_text.hpp"
#include "util/text.hpp"

namespace quorvane::ui {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string joined(std::span<const std::string> parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out.append(separator);
        out.append(part);
    }
    return out;
}

QString first_upper(std::string_view name, QStringView empty) {
    if (name.empty()) return empty.toString();
    std::size_t pos = 0;
    // Reads a whole character and not one byte, so "élan" gives "É".
    const char32_t first = text::next_scalar(name, pos);
    return QString::fromUcs4(&first, 1).toUpper();
}

QString avatar_initial(std::string_view name) { return first_upper(name, u"?"); }

QColor parse_hex_color(std::string_view text) {
    constexpr std::array<int, 3> fallback{0x3D, 0x94, 0x6B};
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // The length is in bytes. The checks at 2 and 4, where the text is cut into pairs, turn away a
    // cut through a multi-byte character.
    if (text.size() != 6 || is_continuation(text[2]) || is_continuation(text[4])) {
        return QColor(fallback[0], fallback[1], fallback[2]);
    }
    std::array<int, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto byte = util::hex_decode(text.substr(i * 2, 2));
        // A pair that does not decode falls back alone: "#FF00zz" gives FF, 00 and 6B.
        rgb[i] = byte ? (*byte)[0] : fallback[i];
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

QString presence_label(std::string_view presence) {
    if (presence == "dnd") return QStringLiteral("Do not disturb");
    if (presence == "idle") return QStringLiteral("Idle");
    if (presence == "online") return QStringLiteral("Online");
    if (presence == "invisible") return QStringLiteral("Invisible");
    return QStringLiteral("Offline");
}

RoleBadge role_badge_label(std::string_view role) {
    struct Entry {
        std::string_view role;
        const char16_t* text;
        QRgb fill;
        QRgb text_color;
    };
    // The colors carry no alpha, which QColor::fromRgb ignores.
    static constexpr std::array<Entry, 3> table{{
        {"owner", u"OWNER", 0xE0B347, 0x0D0A00},
        {"admin", u"STAFF", 0xD16647, 0xFFFFFF},
        {"moderator", u"MOD", 0x408CF2, 0xFFFFFF},
    }};
    for (const auto& e : table) {
        if (e.role == role) return {QString::fromUtf16(e.text), QColor::fromRgb(e.fill), QColor::fromRgb(e.text_color)};
    }
    // The empty text is what build_member_item tests before it gives a bot its badge.
    return {QString(), QColor(0, 0, 0), QColor(0, 0, 0)};
}

}  // namespace quorvane::ui
