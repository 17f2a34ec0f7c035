/*
 * Answers HTTP requests of tests from a thread that runs for the life of the server object. The
 * thread takes a connection, reads until the blank line that ends the headers, keeps the text and
 * lets the test's callback write the answer. The destructor raises the stop flag, joins the thread
 * and only then closes the listener, so the loop cannot poll a descriptor that is already closed.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace quillmark::test {
namespace {

constexpr int kWaitMilliseconds = 5000;

// The port in the address stays 0, which lets the system choose a free one; getsockname then reads
// it back. On failure the result is -1 and `port` keeps its value.
int BoundSocket(int& port) {
  const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(descriptor);
    return -1;
  }
  port = ntohs(address.sin_port);
  return descriptor;
}

}  // namespace

LocalServer::LocalServer(Answer answer) : answer_(std::move(answer)) {
  listener_ = BoundSocket(port_);
  // Listening begins before the thread does, so a client may connect at once and waits in the
  // queue.
  listen(listener_, 4);
  thread_ = std::thread([this] { Serve(); });
}

LocalServer::~LocalServer() {
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string LocalServer::Address(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LocalServer::Request() const {
  // The thread has written it before it answered.
  return served_ ? request_ : std::string();
}

void LocalServer::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 50 ms limit lets an idle loop notice the stop flag soon.
    if (poll(&waiting, 1, 50) != 1) continue;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    std::string request;
    char buffer[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    // The whole text is searched again after each read, as the blank line may arrive split over
    // two.
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd reading{connection, POLLIN, 0};
      if (poll(&reading, 1, 50) != 1) continue;
      const ssize_t received = recv(connection, buffer, sizeof buffer, 0);
      if (received <= 0) break;
      request.append(buffer, static_cast<size_t>(received));
    }
    request_ = request;
    served_ = true;
    answer_(connection);
    close(connection);
  }
}

bool SendText(int connection, std::string_view text) {
  while (!text.empty()) {
    // A send may take only part of the text. MSG_NOSIGNAL turns a vanished peer into an error
    // instead of a SIGPIPE that would end the test program.
    const ssize_t sent = send(connection, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

int ClosedPort() {
  int port = 0;
  const int descriptor = BoundSocket(port);
  close(descriptor);  // bound, never listening, now free: connections are refused
  return port;
}

}  // namespace quillmark::test
