#include "platform/version_fetch.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace quillmark {
namespace {

using namespace std::chrono_literals;

// A server on a port of the loopback that takes one connection, keeps
// what it was asked, and answers `answer` (or nothing, holding the line).
class OneAnswer {
 public:
  explicit OneAnswer(std::string answer) : answer_(std::move(answer)) {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 1);
    thread_ = std::thread([this] {
      const SOCKET connection = accept(listener_, nullptr, nullptr);
      char buffer[4096];
      const int got = recv(connection, buffer, sizeof buffer, 0);
      if (got > 0) request_.assign(buffer, static_cast<size_t>(got));
      if (answer_.empty()) std::this_thread::sleep_for(1500ms);
      send(connection, answer_.data(), static_cast<int>(answer_.size()), 0);
      closesocket(connection);
    });
  }
  ~OneAnswer() {
    thread_.join();
    closesocket(listener_);
    WSACleanup();
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/files/quillmark.dat"; }
  std::string Request() {
    thread_.join();
    thread_ = std::thread([] {});
    return request_;
  }

 private:
  std::string answer_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

// The request goes over Winsock as on Linux and the body's start comes back;
// a server that says nothing keeps the caller no longer than the limit.
TEST(VersionFetchOnWindows, AsksAndReadsWithinTheLimit) {
  OneAnswer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n291\r\n");
  EXPECT_EQ(FetchVersionText(server.Address(), "Quillmark 2.9"), "291");
  EXPECT_EQ(server.Request(),
            "GET /files/quillmark.dat HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
            "User-Agent: Quillmark 2.9\r\nConnection: close\r\n\r\n");
  OneAnswer silent("");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchVersionText(silent.Address(), "Quillmark 2.9", 300ms), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);
}

}  // namespace
}  // namespace quillmark
