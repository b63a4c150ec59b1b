#include "platform/net/WebClient.h"

#include "platform/core/SharedLibrary.h"

#include <curl/curl.h>

#include <algorithm>

namespace fx {

namespace {

// libcurl is loaded when the first transfer starts, not linked: with it come TLS, Kerberos, LDAP
// and a dozen more libraries whose loading and initialisation took a third of the simulator's
// start-up, and most runs never fetch anything.
struct Curl {
    bool loaded = false;
    std::string error; // why it could not be loaded
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
};

std::once_flag gCurlLoad;
Curl gCurl;

/// libcurl, loaded and initialised once (the handle is kept for the process's lifetime).
const Curl& LoadCurl() {
    std::call_once(gCurlLoad, [] {
        void* lib = OpenSharedLibrary("libcurl.so.4", "HTTP", gCurl.error);
        if (!lib) return;
        Curl& c = gCurl;
        if (!BindSymbol(lib, "curl_global_init", c.global_init) || !BindSymbol(lib, "curl_easy_init", c.easy_init) ||
            !BindSymbol(lib, "curl_easy_setopt", c.easy_setopt) || !BindSymbol(lib, "curl_easy_perform", c.easy_perform) ||
            !BindSymbol(lib, "curl_easy_getinfo", c.easy_getinfo) || !BindSymbol(lib, "curl_easy_cleanup", c.easy_cleanup) ||
            !BindSymbol(lib, "curl_easy_strerror", c.easy_strerror)) {
            c.error = "the HTTP library lacks a function it should have";
            return;
        }
        if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            c.error = "the HTTP library did not start";
            return;
        }
        c.loaded = true;
    });
    return gCurl;
}

struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    const bool* stopping = nullptr; // read under no lock: only ever goes from false to true
    std::mutex* mutex = nullptr;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0; // makes curl fail the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    std::lock_guard<std::mutex> lock(*t->mutex);
    return *t->stopping ? 1 : 0; // non-zero aborts: the client is being destroyed
}

} // namespace

CurlWebClient::CurlWebClient(PostFn post, Options options, CounterMap* counters)
    : post_(std::move(post)), options_(options), counters_(counters) {}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void CurlWebClient::Get(const std::string& url, Done done) {
    Count(counters_, "Web.Get");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{url, std::move(done)});
        // A worker starts when every one there is has a job: a transfer that stalls (a server that
        // never answers) must not keep the next request waiting for its time-out.
        if (static_cast<std::size_t>(idle_) < jobs_.size() &&
            threads_.size() < static_cast<std::size_t>(std::max(1, options_.workers)))
            threads_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
}

void CurlWebClient::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Fetch(job);
    }
}

void CurlWebClient::Fetch(const Job& job) {
    Transfer t;
    t.maxBytes = options_.maxBodyBytes;
    t.stopping = &stopping_;
    t.mutex = &mutex_;
    char errbuf[CURL_ERROR_SIZE] = {0};
    long status = 0;
    std::string error;

    const Curl& lib = LoadCurl();
    CURL* curl = lib.loaded ? lib.easy_init() : nullptr;
    if (!lib.loaded) {
        error = lib.error;
    } else if (!curl) {
        error = "cannot start a transfer";
    } else {
        auto curl_easy_setopt = lib.easy_setopt;
        curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
        // Worker threads must not get signals (a DNS time-out would otherwise raise SIGALRM).
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, options_.totalTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "fendrix");
        CURLcode rc = lib.easy_perform(curl);
        if (rc == CURLE_OK) {
            lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        } else if (t.tooLarge) {
            error = "answer larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
        } else {
            error = errbuf[0] ? errbuf : lib.easy_strerror(rc);
        }
        lib.easy_cleanup(curl);
    }
    if (!error.empty()) t.body.clear();
    // Posting under the lock: the destructor cannot return (and the receiver go away) in between.
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    post_([done = job.done, status = static_cast<int>(status), body = std::move(t.body), error]() mutable {
        done(status, std::move(body), error);
    });
}

std::unique_ptr<WebClient> MakePlatformWebClient(PostFn post, CounterMap* counters) {
    return std::make_unique<CurlWebClient>(std::move(post), counters);
}

} // namespace fx
