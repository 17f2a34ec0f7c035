#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A web server on 127.0.0.1 for one connection at a time, answering as the
// test says. Every wait is bounded, and it stops by itself when it goes.
namespace quillmark::test {

class LocalServer {
 public:
  // Writes the answer to the connection; the server closes it afterwards.
  using Answer = std::function<void(int connection)>;

  explicit LocalServer(Answer answer);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }
  std::string Address(const std::string& path) const;
  // The request of the last connection, as received.
  std::string Request() const;

 private:
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  Answer answer_;
  std::atomic<bool> stopping_{false};
  mutable std::atomic<bool> served_{false};
  std::string request_;
  std::thread thread_;
};

// Sends all the bytes; false when the peer is gone.
bool SendText(int connection, std::string_view text);

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

}  // namespace quillmark::test
