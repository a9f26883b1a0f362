#pragma once
// The text functions every row builder shares: initials, colours, presence and role labels, lists.
#include <QColor>
#include <QString>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorvane::ui {

//! A snapshot text as the UI's string.
inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

//! The parts with `separator` between each two ("" for none).
std::string joined(std::span<const std::string> parts, std::string_view separator);

//! The first character of `name`, fully upper-cased (ß gives SS); "?" for an empty name.
QString avatar_initial(std::string_view name);
//! As avatar_initial, with `empty` for an empty name (servers show "#").
QString first_upper(std::string_view name, QStringView empty);

//! "#RRGGBB" with any number of leading "#"; a text of another length gives #3D946B and a pair
//! that is not hexadecimal gives that channel of #3D946B. Always opaque.
QColor parse_hex_color(std::string_view text);

//! "Do not disturb", "Idle", "Online", "Invisible", else "Offline" (exact comparison).
QString presence_label(std::string_view presence);

struct RoleBadge {
    QString text;
    QColor fill;
    QColor text_color;
    bool operator==(const RoleBadge&) const = default;
};
//! "OWNER", "STAFF", "MOD" for "owner", "admin", "moderator"; empty on black otherwise.
RoleBadge role_badge_label(std::string_view role);

}  // namespace quorvane::ui
