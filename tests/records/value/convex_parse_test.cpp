#include "records/value/convex_parse.hpp"

#include <gtest/gtest.h>

using quorvane::convex_parse::clean_error;

namespace {
const std::string wrong = "Something went wrong";
const std::string network = "Network error \u2014 check your connection and try again";
const std::string session = "Session expired \u2014 please log in again";
const std::string unreadable = "The server sent a reply that could not be read";
const std::string unavailable = "The server is not available right now \u2014 try again later";
}  // namespace

TEST(CleanError, Steps) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {" \n\t\r\n ", wrong},
        {"", wrong},
        {"Uncaught ConvexError: Name taken\n    at handler (x.js:1:2)\n    at run (y.js:3:4)", "Name taken"},
        {"Call failed. Error: Bad input", "Bad input"},
        {"Uncaught Error: first ConvexError: second", "first ConvexError: second"},
        {"ConvexError(\"Quoted message\")", "Quoted message"},
        {"ConvexError(ConvexError(\"x\"))", "x"},
        {"Error: boom\nat frame", "boom"},
        {"[Request ID: abc] Server Error", "[Request ID: abc] Server Error"},
        {"Server Error", wrong},
        {"[Request ID: abc] Too many requests", "Too many requests"},
        {"[Request ID: abc] ", "[Request ID: abc]"},
        {"error sending request for url (https://x)", network},
        {"Lost the connection to the lobby", network},
        {"Connection", "Connection"},
        {"Unauthorized", session},
        {"Uncaught Error: Invalid session token", session},
        {"timed out while Unauthorized", network},
        {"\r\n  \r\n  second line  \r\nthird", "second line"},
        {"\"\"", wrong},
        // Only the parentheses and quotes of a data form go; a text's own stay.
        {"request failed: TLS setup failed: no start line (PEM routines)",
         "request failed: TLS setup failed: no start line (PEM routines)"},
        {"Name (taken)", "Name (taken)"},
        {"ConvexError(\"Limit (10) reached\")", "Limit (10) reached"},
        {"ConvexError(\"Unbalanced (\")", "Unbalanced ("},
        {"Invalid name \"x\"", "Invalid name \"x\""},
        {"\"Quoted\" and more", "\"Quoted\" and more"},
        {"\"\"Twice\"\"", "Twice"},
        // The transport word sits in the removed stack and before the tag: neither counts.
        {"Error: Oops\n    at connection.js:1", "Oops"},
        {"[connection 7] Rejected", "Rejected"},
        // The client's own forms of a reply it could not use: never parser output or markup.
        {"bad json: parse error at line 1, column 1: syntax error while parsing value", unreadable},
        {"bad json: nested deeper than 64 levels", unreadable},
        {"502: <html>Bad Gateway</html>", unavailable},
        {"503:  <!DOCTYPE html>\n<html><head><title>Error</title></head></html>", unavailable},
        {"500: request failed", unavailable},
        {"500: ", unavailable},
        {"404: <html>Not Found</html>", unreadable},
        {"403: ", wrong},
        // A failure that names only its status says what the user can do instead.
        {"503: Service Unavailable", unavailable},
        {"502: bad gateway", unavailable},
        {"504: Gateway Time-out", unavailable},
        {"500: Internal Server Error", unavailable},
        {"404: Not Found", "404: Not Found"},
        // A refused certificate is told by the failure's cause, never by words like these.
        {"The certificate verify failed page", "The certificate verify failed page"},
        // A readable message of a failure keeps its words.
        {"500: Mutes are down", "500: Mutes are down"},
        {"401: Unauthorized", session},
        {"5000: <b>", "5000: <b>"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_error(c.in), c.out) << c.in;
}

// Texts shown as they came keep their words; only the forms of a reply the client could not
// use become the short texts.
TEST(ReadableError, OnlyUnreadableRepliesAreReplaced) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"bad json: parse error at line 1, column 1: syntax error", unreadable},
        {"502: <html>Bad Gateway</html>", unavailable},
        {"503: ", unavailable},
        {"404: <!DOCTYPE html><html></html>", unreadable},
        {"400: request failed", wrong},
        {"400: Group name taken", "400: Group name taken"},
        {"Uncaught ConvexError: Name taken", "Uncaught ConvexError: Name taken"},
        {"request failed: Connection refused", "request failed: Connection refused"},
        {"503: Service Unavailable", unavailable},
        {"request failed: certificate verify failed (SSL routines)",
         "request failed: certificate verify failed (SSL routines)"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(quorvane::convex_parse::readable_error(c.in), c.out) << c.in;
}
