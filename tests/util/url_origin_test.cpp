// The origin rule that keeps pictures of other users on the backend's own host.
#include <gtest/gtest.h>

#include "util/url_origin.hpp"

namespace url = quorvane::url;

TEST(UrlOrigin, OnlyThePlainBackendHostCounts) {
    const struct {
        const char* address;
        bool same;
    } cases[] = {
        {"https://api.example/files/a.png", true},
        {"HTTPS://API.Example:443/files/a.png", true},
        {"https://api.example", true},
        {"https://api.example?x=1", true},
        {"https://api.example:0443/x", true},
        {"http://api.example/files/a.png", false},
        {"https://api.example:8443/files/a.png", false},
        {"https://api.example.evil/x", false},
        {"https://evil.example/api.example/x", false},
        {"https://api.example@evil.example/x", false},
        {"https://evil.example\\@api.example/x", false},
        {"https://api.example:/x", false},
        {"https://api.example:99999/x", false},
        {"https://api.example:44a3/x", false},
        {"ftp://api.example/x", false},
        {"//api.example/x", false},
        {"/files/a.png", false},
        {"", false},
    };
    // Streaming the address names the failing row, and EXPECT lets the remaining rows still run.
    for (const auto& c : cases) EXPECT_EQ(url::same_origin(c.address, "https://api.example"), c.same) << c.address;
}

TEST(UrlOrigin, AddressLiteralsAndPorts) {
    EXPECT_TRUE(url::same_origin("http://127.0.0.1:40211/files/a", "http://127.0.0.1:40211"));
    EXPECT_FALSE(url::same_origin("http://127.0.0.1:40212/files/a", "http://127.0.0.1:40211"));
    EXPECT_FALSE(url::same_origin("http://127.0.0.1.evil.example:40211/a", "http://127.0.0.1:40211"));
    // Colons inside the brackets belong to the host; the port starts only after "]".
    EXPECT_TRUE(url::same_origin("http://[::1]:8080/a", "http://[::1]:8080"));
    EXPECT_FALSE(url::same_origin("http://[::1]:8080/a", "http://[::2]:8080"));
    // An unclosed bracket must be refused, not repaired into [::1].
    EXPECT_FALSE(url::same_origin("http://[::1/a", "http://[::1]"));
    const auto origin = url::origin_of("http://Localhost/x");
    // ASSERT ends the test here on an empty result, before the dereferences below.
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->host, "localhost");
    // The address has no port, so "80" has to come from the http scheme.
    EXPECT_EQ(origin->port, "80");
}
