#include "general/url.h"

#include <gtest/gtest.h>

using general::ParseUrl;
using general::TRECURL;

namespace {

TRECURL parsed(const std::string& address) {
    TRECURL r;
    ParseUrl(address, r, {});
    return r;
}

struct UrlCase {
    const char* name;
    const char* base; // parsed first against an empty record; empty for none
    const char* address;
    int number;
    const char* url;
    const char* protocol;
    const char* host;
    const char* port;
    const char* path;
    const char* fragment;
    const char* dir;
};

const UrlCase cases[] = {
    {"plain host", "", "http://host", 1, "http://host:80/", "http", "host", "80", "/", "", ""},
    {"port query fragment", "", "HTTP://Host:8080/a/b.html?x=1#top", 1,
     "HTTP://Host:8080/a/b.html?x=1", "HTTP", "Host", "8080", "/a/b.html?x=1", "top", ""},
    // A relative address keeps the server of its base, port included.
    {"relative inherits host and port", "http://h:8080/d/p.html", "q.html", 1,
     "http://h:8080/d/q.html", "http", "h", "8080", "/d/q.html", "", ""},
    {"fragment only", "http://h:8080/d/p.html", "#sec", 1, "http://h:8080/d/p.html", "http", "h",
     "8080", "/d/p.html", "sec", ""},
    {"absolute path", "http://h:8080/d/p.html", "/x.html", 1, "http://h:8080/x.html", "http", "h",
     "8080", "/x.html", "", ""},
    {"dot dot kept", "http://h:8080/d/p.html", "../x.html", 1, "http://h:8080/d/../x.html", "http",
     "h", "8080", "/d/../x.html", "", ""},
    {"own host without port gets 80", "http://h:8080/d/p.html", "http://other/x", 1,
     "http://other:80/x", "http", "other", "80", "/x", "", ""},
    {"empty scheme-only address", "http://h:8080/d/p.html", "http://", 1, "http://h:8080/", "http",
     "h", "8080", "/", "", ""},
    {"ftp defaults", "", "ftp://host", 4, "ftp://host:21/", "ftp", "host", "21", "/", "", ""},
    {"mailto", "", "mailto:postmaster", 5, "mailto:postmaster", "MAILTO", "postmaster", "", "",
     "", ""},
    {"mailto with slashes", "", "mailto://postmaster", 5, "mailto://postmaster:/", "mailto",
     "postmaster", "", "/", "", ""},
    {"dos file", "", "file:///C|\\docs\\a.htm", 3, "file:///C|\\docs\\a.htm", "file", "", "",
     "C:\\docs\\a.htm", "", "C:\\docs\\"},
    {"dos file relative", "file:///C|\\docs\\a.htm", "b.htm", 3, "b.htm", "file", "", "",
     "C:\\docs\\b.htm", "", "C:\\docs\\"},
    {"posix file", "", "file:///home/ann/a.htm", 3, "file:///home/ann/a.htm", "file", "", "",
     "/home/ann/a.htm", "", "/home/ann/"},
    // A local address becomes the absolute location it names, without its fragment.
    {"posix file relative", "file:///home/ann/a.htm", "b.htm", 3, "file:///home/ann/b.htm", "file",
     "", "", "/home/ann/b.htm", "", "/home/ann/"},
    {"posix file into a folder", "file:///home/ann/a.htm", "img/c.gif", 3,
     "file:///home/ann/img/c.gif", "file", "", "", "/home/ann/img/c.gif", "", "/home/ann/img/"},
    {"posix file up a folder", "file:///home/ann/doc/a.htm", "../x.htm#top", 3,
     "file:///home/ann/x.htm", "file", "", "", "/home/ann/x.htm", "top", "/home/ann/"},
    {"posix file fragment", "", "file:///home/ann/long.html#bottom", 3,
     "file:///home/ann/long.html", "file", "", "", "/home/ann/long.html", "bottom", "/home/ann/"},
    {"posix fragment only", "file:///home/ann/a.htm", "#'aleph'", 3, "file:///home/ann/a.htm",
     "file", "", "", "/home/ann/a.htm", "'aleph'", "/home/ann/"},
    {"posix file escapes", "", "file:///a/./b//my%20doc%23.htm", 3, "file:///a/b/my doc%23.htm",
     "file", "", "", "/a/b/my doc#.htm", "", "/a/b/"},
    {"posix dot dot at root", "", "file:///../../etc/x", 3, "file:///etc/x", "file", "", "",
     "/etc/x", "", "/etc/"},
    {"file prefix without slashes", "", "file:/tmp/x.html", 3, "file:///tmp/x.html", "FILE", "", "",
     "/tmp/x.html", "", "/tmp/"},
    {"https gets port 443", "", "https://host/x", 2, "https://host:443/x", "https", "host", "443",
     "/x", "", ""},
    {"gopher is other", "", "gopher://host/", 0, "gopher://host:/", "gopher", "host", "", "/", "",
     ""},
    {"user information", "", "http://ann:secret@host/x", 1, "http://ann:secret@host/x", "http",
     "ann", "secret@host", "/x", "", ""},
    {"scheme inside query", "http://h/d/p.html", "go?to=http://x", 0, "go?to=http://x:/d/",
     "go?to=http", "x", "", "/d/", "", ""},
    {"empty address", "http://h:8080/d/p.html", "", 1, "http://h:8080/", "http", "h", "8080", "/",
     "", ""},
    {"no scheme defaults to http", "", "www.example.com/a", 1, "http://:80/www.example.com/a",
     "http", "", "80", "/www.example.com/a", "", ""},
};

} // namespace

TEST(ParseUrl, AddressesAndTheirParts) {
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRECURL base = c.base[0] ? parsed(c.base) : TRECURL{};
        TRECURL r;
        int n = ParseUrl(c.address, r, base);
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(r.Url, c.url);
        EXPECT_EQ(r.Protocol, c.protocol);
        EXPECT_EQ(r.Host, c.host);
        EXPECT_EQ(r.Port, c.port);
        EXPECT_EQ(r.Path, c.path);
        EXPECT_EQ(r.Fragment, c.fragment);
        EXPECT_EQ(r.Dir, c.dir);
    }
}
