#include "records/value/file_url.hpp"

#include "util/text.hpp"

namespace quorvane::api {

std::string file_url(std::string_view base_url, std::string_view reference) {
    std::string_view ref = text::trim(reference);
    if (ref.empty()) return {};
    if (ref.starts_with("http://") || ref.starts_with("https://")) return std::string(ref);
    if (ref.starts_with("/files/"))
        ref.remove_prefix(7);
    else if (ref.starts_with("files/"))
        ref.remove_prefix(6);
    std::string url(base_url);
    url += "/files/";
    url += ref;
    return url;
}

}  // namespace quorvane::api
