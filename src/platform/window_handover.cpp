#include "platform/window_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/instance_lock.h"
#include "platform/paths.h"

namespace quillmark {
namespace {

// The socket's address, or none when its path does not fit one.
bool Address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Beside the lock file, named as it is.
std::string SocketPath(std::string name) {
  const std::string folder = InstanceLockFolder();
  if (folder.empty()) return {};
  for (char& c : name) {
    if (c == ' ' || c == '/') c = '-';
  }
  return folder + name + ".window";
}

// Whether the far end of the connection runs as this user.
bool SameUser(int connection) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

// The paths of a hand-over, NUL after each: the absolute ones that name
// something.
std::vector<std::string> HandedPaths(const std::string& bytes) {
  std::vector<std::string> paths;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos && paths.size() < kMaxHandedPaths;
       start = end + 1) {
    std::string path = bytes.substr(start, end - start);
    if (path.starts_with('/') && PathExists(path)) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace

HandoverListener::HandoverListener(const std::string& name, std::function<void(std::vector<std::string>)> handed)
    : path_(SocketPath(name)), handed_(std::move(handed)) {
  sockaddr_un address{};
  if (!Address(path_, address) || pipe2(wake_, O_CLOEXEC) != 0) return;
  socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  // One left by a window that ended without removing it.
  unlink(path_.c_str());
  // Made for the owner alone from the start.
  const mode_t previous = umask(0177);
  const bool bound = bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  umask(previous);
  if (!bound || listen(socket_, 8) != 0) {
    close(socket_);
    socket_ = -1;
    return;
  }
  thread_ = std::thread([this] { Accept(); });
}

HandoverListener::~HandoverListener() {
  if (thread_.joinable()) {
    const char stop = 0;
    if (write(wake_[1], &stop, 1) < 0) shutdown(socket_, SHUT_RDWR);
    thread_.join();
  }
  if (socket_ >= 0) {
    close(socket_);
    unlink(path_.c_str());
  }
  for (const int end : wake_) {
    if (end >= 0) close(end);
  }
}

void HandoverListener::Accept() {
  while (true) {
    std::array<pollfd, 2> waited{{{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}}};
    if (poll(waited.data(), waited.size(), -1) < 0 || waited[1].revents) return;
    const int connection = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    if (SameUser(connection)) Take(connection);
    close(connection);
  }
}

void HandoverListener::Take(int connection) {
  // A sender that stalls is not waited for long.
  const timeval patience{2, 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::string bytes;
  char buffer[65536];
  ssize_t got = 0;
  while (bytes.size() < kMaxHandedBytes && (got = read(connection, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  std::vector<std::string> paths = HandedPaths(bytes);
  if (!paths.empty()) handed_(std::move(paths));
}

bool HandOverPaths(const std::string& name, const std::vector<std::string>& paths) {
  sockaddr_un address{};
  if (paths.empty() || !Address(SocketPath(name), address)) return false;
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return false;
  bool sent = connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  for (size_t i = 0; sent && i < paths.size(); ++i) {
    const std::string piece = paths[i] + '\0';
    sent = write(connection, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
  }
  close(connection);
  return sent;
}

}  // namespace quillmark
