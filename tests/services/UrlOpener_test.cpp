// The store-page opener: only http and https pages are opened, and the browser gets the address as
// one argument with no shell in between.
#include "platform/services/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fx {
namespace {

namespace fs = std::filesystem;

TEST(UrlOpener, OnlyHttpAndHttpsPagesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    // An address passes with the scheme http or https in either letter case, a host that is not
    // empty, and address characters only. Spaces, quotes, backslashes, angle brackets, pipes,
    // backticks and line breaks refuse it, and so does anything in front of the scheme.
    const Case cases[] = {
        {"https://store.example/app?id=com.maker.game&hl=en", true},
        {"http://store.example/", true},
        {"HTTPS://Store.Example/Path_(1)~x%20y", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"ftp://host/x", false},
        {"data:text/html,<b>x</b>", false},
        {"//host/path", false},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http://host/`touch /tmp/x`", false},
        {"http://host/$(reboot)", true}, // '$', '(' and ')' are address characters: harmless without a shell
        {"http://host/a b", false},
        {"http://host/a\"b", false},
        {"http://host/a|b", false},
        {"http://host/a\nb", false},
        {"http://host/a\\b", false},
        {"http://host/<script>", false},
        {" https://host/", false},
        {"-https://host/", false},
    };
    CounterMap counters;
    LocalUrlOpener opener(&counters);
    int opened = 0, refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsWebUrl(c.url), c.opened);
        // The list grows over the loop, so each case is measured against its size just before the
        // call.
        const size_t before = opener.opened().size();
        opener.Open(c.url);
        EXPECT_EQ(opener.opened().size(), before + (c.opened ? 1 : 0));
        (c.opened ? opened : refused) += 1;
    }
    // Of the 22 cases 4 are opened and 18 refused, and each call must land in exactly one counter.
    EXPECT_EQ(counters["UrlOpener.Open"], opened);
    EXPECT_EQ(counters["UrlOpener.Refused"], refused);
}

TEST(UrlOpener, TheBrowserGetsTheAddressAsOneArgumentWithoutAShell) {
    const fs::path dir = fs::temp_directory_path() / ("fx_browser_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left; an old args.txt would end
    // the wait below at once.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "args.txt";
    const fs::path browser = dir / "browser";
    // Writes each argument on its own line, then a count.
    std::ofstream(browser) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                           << ".tmp'\necho \"$#\" >> '" << out.string() << ".tmp'\nmv '" << out.string()
                           << ".tmp' '" << out.string() << "'\n";
    // The script needs the execute bit to be started as a program.
    fs::permissions(browser, fs::perms::owner_all);
    LocalUrlOpener opener(nullptr, browser.string());
    // Every character here is allowed in an address, yet a shell would run the `touch` and create
    // the file `pwned`. `$IFS` takes the place of the space that an address cannot hold.
    const std::string url =
        "https://store.example/x?a=1&b=$(touch$IFS" + (dir / "pwned").string() + ");c='d'";
    ASSERT_TRUE(IsWebUrl(url));
    opener.Open(url);
    opener.Open("javascript:alert(1)"); // refused: the browser is not started for it
    // The browser runs as a process of its own, so the test waits for its file, for about 5 s at
    // most.
    for (int i = 0; i < 5000 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    // The whole address on one line and then the count 1: it was neither split nor expanded.
    EXPECT_EQ(ss.str(), url + "\n1\n");
    EXPECT_FALSE(fs::exists(dir / "pwned")) << "no shell ran the address";
    fs::remove_all(dir);
}

} // namespace
} // namespace fx
