// The page's web client: GETs through the browser's fetch (platform/web/fendrix_page.js). The same
// rules as the desktop's curl client: http and https only (an address relative to the page is
// resolved against it), redirects followed by the browser, bodies capped, a total time-out, and a
// destroyed client's answers dropped.
#include "platform/net/WebClient.h"

#include <emscripten/emscripten.h>

#include <map>

extern "C" {
// Starts fetching `url`; the answer comes back through fx_web_fetch_done with the same id.
void fxjs_fetch(int id, const char* url, int maxBytes, int timeoutMs);
}

namespace fx {

namespace {

constexpr int kMaxBodyBytes = 16 << 20;
constexpr int kTimeoutMs = 60000;

class FetchWebClient;

struct Waiting {
    FetchWebClient* client;
    WebClient::Done done;
};

std::map<int, Waiting>& InFlight() {
    static std::map<int, Waiting> m;
    return m;
}

class FetchWebClient : public WebClient {
  public:
    FetchWebClient(PostFn post, CounterMap* counters) : post_(std::move(post)), counters_(counters) {}
    ~FetchWebClient() override {
        auto& m = InFlight();
        for (auto it = m.begin(); it != m.end();)
            it = it->second.client == this ? m.erase(it) : std::next(it);
    }
    FetchWebClient(const FetchWebClient&) = delete;
    FetchWebClient& operator=(const FetchWebClient&) = delete;

    void Get(const std::string& url, Done done) override {
        Count(counters_, "Web.Get");
        static int nextId = 1;
        const int id = nextId++;
        InFlight()[id] = Waiting{this, std::move(done)};
        fxjs_fetch(id, url.c_str(), kMaxBodyBytes, kTimeoutMs);
    }

    void Answer(Done done, int status, std::string body, std::string error) {
        post_([done = std::move(done), status, body = std::move(body), error = std::move(error)]() mutable {
            done(status, std::move(body), std::move(error));
        });
    }

  private:
    PostFn post_;
    CounterMap* counters_;
};

} // namespace

std::unique_ptr<WebClient> MakePlatformWebClient(PostFn post, CounterMap* counters) {
    return std::make_unique<FetchWebClient>(std::move(post), counters);
}

} // namespace fx

/// The browser's answer: `status` 0 with `error` set when none came.
extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_fetch_done(int id, int status, const char* body, int size,
                                                      const char* error) {
    auto& m = fx::InFlight();
    auto it = m.find(id);
    if (it == m.end()) return; // its client is gone
    fx::Waiting w = std::move(it->second);
    m.erase(it);
    std::string err = error ? error : "";
    std::string bytes = err.empty() && body ? std::string(body, std::size_t(size)) : std::string();
    w.client->Answer(std::move(w.done), err.empty() ? status : 0, std::move(bytes), std::move(err));
}
