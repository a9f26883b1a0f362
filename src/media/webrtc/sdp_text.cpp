/*
 * Reads and rewrites SDP by line prefixes rather than with a full parser. The text is cut into
 * lines, and a scan remembers which m-line it is under, because the meaning of an attribute
 * depends on its section. The readers pick values out of that scan, while unify_bundle_credentials
 * groups the lines into sections and writes them out again. Lines and words are views into the
 * caller's text, so they must not outlive it; what the public functions return is owned.
 */
#include "media/webrtc/sdp_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quorvane::webrtc {

namespace {

// Splits on "\n", dropping a "\r" before it.
std::vector<std::string_view> lines_of(std::string_view sdp) {
    std::vector<std::string_view> out;
    // A closing newline adds no empty line: "a\nb\n" gives "a" and "b". A blank line in the middle
    // does come out, as an empty view.
    while (!sdp.empty()) {
        const auto end = sdp.find('\n');
        std::string_view line = sdp.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        // Needed for a last line without a newline: npos + 1 wraps to 0, so the step below would
        // remove nothing and the loop would not end.
        if (end == std::string_view::npos) break;
        sdp.remove_prefix(end + 1);
    }
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // tolower is undefined for negative values, which a plain char above 127 may have, hence
        // the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view value_after(std::string_view line, std::string_view prefix) {
    // Empty stands both for a missing prefix and for a prefix with nothing after it; the callers
    // here treat the two alike.
    return line.starts_with(prefix) ? line.substr(prefix.size()) : std::string_view{};
}

// The words of "m=audio 9 UDP/TLS/RTP/SAVPF 111 0" split on spaces.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        const auto start = s.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        s.remove_prefix(start);
        const auto end = s.find(' ');
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) break;
        // The space itself stays in front and is skipped by the next round, so a run of spaces
        // yields no empty words.
        s.remove_prefix(end);
    }
    return out;
}

}  // namespace

std::optional<std::uint8_t> audio_payload_type(std::string_view sdp, std::string_view encoding_name) {
    bool in_audio = false;
    for (std::string_view line : lines_of(sdp)) {
        if (line.starts_with("m=")) {
            const auto w = words(line.substr(2));
            // Set anew at each m-line, so an rtpmap under a video section or under "m=audio 0 ..."
            // is not considered. A later audio section is still searched when an earlier one had
            // no match.
            in_audio = w.size() >= 2 && w[0] == "audio" && w[1] != "0";
            continue;
        }
        if (!in_audio) continue;
        // a=rtpmap:111 x-vendrel-adpcm/24000
        std::string_view map = value_after(line, "a=rtpmap:");
        if (map.empty()) continue;
        const auto space = map.find(' ');
        if (space == std::string_view::npos) continue;
        std::string_view name = map.substr(space + 1);
        // Without a "/" find gives npos and the whole name stays. The clock rate after the slash
        // is not compared.
        name = name.substr(0, name.find('/'));
        if (!iequals(name, encoding_name)) continue;
        unsigned pt = 0;
        const auto digits = map.substr(0, space);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pt);
        // The text before the space must be a number to its last character and fit RTP's seven
        // bits: "111" is returned, while "111x" and "200" are passed over and the scan goes on.
        if (ec == std::errc() && end == digits.data() + digits.size() && pt <= 127) return static_cast<std::uint8_t>(pt);
    }
    return std::nullopt;
}

std::vector<std::string> media_ids(std::string_view sdp) {
    std::vector<std::string> ids;
    for (std::string_view line : lines_of(sdp)) {
        // One slot per m-line, filled later if a mid follows, keeps positions in the result equal
        // to m-line indexes. A mid before the first m-line has no slot and is ignored.
        if (line.starts_with("m=")) ids.emplace_back();
        else if (!ids.empty() && line.starts_with("a=mid:")) ids.back() = std::string(line.substr(6));
    }
    return ids;
}

std::string ice_ufrag(std::string_view sdp) {
    for (std::string_view line : lines_of(sdp))
        if (line.starts_with("a=ice-ufrag:")) return std::string(line.substr(12));
    return {};
}

std::string unify_bundle_credentials(std::string_view sdp) {
    const auto all = lines_of(sdp);
    std::vector<std::string_view> bundle;
    for (std::string_view line : all) {
        if (std::string_view group = value_after(line, "a=group:BUNDLE "); !group.empty()) {
            bundle = words(group);
            break;
        }
    }
    // With fewer than two members there is nothing to bring into line.
    if (bundle.size() < 2) return std::string(sdp);

    // Sections: [0] the session part, then one per m-line.
    struct Section {
        std::vector<std::string_view> lines;
        std::string_view mid, ufrag, pwd;
    };
    std::vector<Section> sections(1);
    for (std::string_view line : all) {
        if (line.starts_with("m=")) sections.emplace_back();
        // Taken after emplace_back, which may move the sections and would leave an earlier
        // reference dangling.
        Section& s = sections.back();
        s.lines.push_back(line);
        if (auto v = value_after(line, "a=mid:"); !v.empty()) s.mid = v;
        if (auto v = value_after(line, "a=ice-ufrag:"); !v.empty()) s.ufrag = v;
        if (auto v = value_after(line, "a=ice-pwd:"); !v.empty()) s.pwd = v;
    }
    // A section without a mid has an empty one, and words() yields no empty entries, so it never
    // counts as bundled.
    auto in_bundle = [&](const Section& s) { return std::ranges::find(bundle, s.mid) != bundle.end(); };
    // The search starts past the session part. The leading section is the one whose mid the group
    // names first, which need not be the first m-line in the text.
    const auto first = std::ranges::find_if(sections.begin() + 1, sections.end(),
                                            [&](const Section& s) { return s.mid == bundle.front(); });
    if (first == sections.end() || first->ufrag.empty()) return std::string(sdp);
    const std::string ufrag(first->ufrag), pwd(first->pwd);

    std::string out;
    out.reserve(sdp.size());
    // One line ending serves the whole output: a single "\r\n" in the input makes every written
    // line end so.
    const char* eol = sdp.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        // With "a=group:BUNDLE 0 1", where mid 0 has ufrag AAAA and mid 1 has BBBB, only section 1
        // is mended and its line becomes "a=ice-ufrag:AAAA". The session part and sections outside
        // the group are copied.
        const bool mend = it != sections.begin() && it != first && in_bundle(*it);
        for (std::string_view line : it->lines) {
            if (mend && (line.starts_with("a=candidate:") || line.starts_with("a=end-of-candidates"))) continue;
            if (mend && line.starts_with("a=ice-ufrag:")) {
                out += "a=ice-ufrag:" + ufrag + eol;
            } else if (mend && line.starts_with("a=ice-pwd:")) {
                out += "a=ice-pwd:" + pwd + eol;
            } else if (!line.empty()) {
                out.append(line);
                out += eol;
            }
        }
    }
    return out;
}

}  // namespace quorvane::webrtc
