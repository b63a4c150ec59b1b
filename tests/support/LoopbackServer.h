#pragma once
// A small HTTP/1.0 server on a free loopback port (127.0.0.1), one connection at a time on its
// own thread, answering each GET with what the test's handler returns. Plain sockets keep the
// tests free of any server library's build flags.
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fx {

class LoopbackServer {
  public:
    /// The whole answer (status line, headers, body) to a GET of `path`; `closing` turns true
    /// when the server is being destroyed (a slow answer should stop waiting then).
    using Handler = std::function<std::string(const std::string& path, const std::atomic<bool>& closing)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0; // any free port
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        closing_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool running() const { return port_ > 0; }

    /// An answer with a status ("200 OK"), the body, and extra header lines ("Location: /x\r\n").
    static std::string Reply(const char* status, const std::string& body, const std::string& extra = "") {
        return std::string("HTTP/1.0 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n" + extra + "\r\n" + body;
    }

  private:
    void Serve() {
        while (!closing_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string path = request.size() > 4 ? request.substr(4, request.find(' ', 4) - 4) : "";
            std::string answer = handler_(path, closing_); // "GET <path> HTTP/1.1"
            for (size_t sent = 0; sent < answer.size();) {
                ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(c);
        }
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = -1;
    std::thread thread_;
    std::atomic<bool> closing_{false};
};

} // namespace fx
