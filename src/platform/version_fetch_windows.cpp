#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/text.h"
#include "platform/web_exchange.h"

namespace quillmark {
namespace {

SOCKET AsSocket(intptr_t native) { return static_cast<SOCKET>(native); }

std::wstring Wide(const std::string& text) {
  const std::u16string units = Utf8ToUtf16(text);
  return {units.begin(), units.end()};
}

bool Wait(SOCKET socket, short events, WebClock::time_point deadline) {
  WSAPOLLFD waiting{socket, events, 0};
  return WSAPoll(&waiting, 1, MillisecondsLeft(deadline)) == 1 && (waiting.revents & (events | POLLHUP)) != 0;
}

}  // namespace

WebSession::WebSession() {
  WSADATA data{};
  ready_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WebSession::~WebSession() {
  if (ready_) WSACleanup();
}

WebSocket::~WebSocket() {
  if (Open()) closesocket(AsSocket(native_));
}

// Looked up by the system's resolver, within its own waits: Windows' call
// that could be cancelled at the limit is not in MinGW's library. The
// exchange after it keeps to the limit.
std::vector<PeerAddress> Resolve(const std::string& host, const std::string& port, WebClock::time_point) {
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* list = nullptr;
  std::vector<PeerAddress> peers;
  if (GetAddrInfoW(Wide(host).c_str(), Wide(port).c_str(), &hints, &list) != 0 || !list) return peers;
  for (const ADDRINFOW* found = list; found; found = found->ai_next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(found->ai_addr);
    peers.push_back({found->ai_family, found->ai_socktype, found->ai_protocol, {bytes, bytes + found->ai_addrlen}});
  }
  FreeAddrInfoW(list);
  return peers;
}

intptr_t Connect(const PeerAddress& peer, WebClock::time_point deadline) {
  const SOCKET socket = WSASocketW(peer.family, peer.type, peer.protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return WebSocket::kNone;
  u_long nonBlocking = 1;
  const auto* address = reinterpret_cast<const sockaddr*>(peer.bytes.data());
  const bool started = ioctlsocket(socket, FIONBIO, &nonBlocking) == 0 &&
                       (connect(socket, address, static_cast<int>(peer.bytes.size())) == 0 ||
                        WSAGetLastError() == WSAEWOULDBLOCK);
  int error = 0;
  int length = sizeof error;
  if (!started || !Wait(socket, POLLWRNORM, deadline) ||
      getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0) {
    closesocket(socket);
    return WebSocket::kNone;
  }
  return static_cast<intptr_t>(socket);
}

bool SendAll(const WebSocket& socket, std::string_view bytes, WebClock::time_point deadline) {
  const SOCKET native = AsSocket(socket.Native());
  while (!bytes.empty()) {
    if (!Wait(native, POLLWRNORM, deadline)) return false;
    const int sent = send(native, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) return false;
    if (sent > 0) bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::string Receive(const WebSocket& socket, WebClock::time_point deadline, size_t most) {
  const SOCKET native = AsSocket(socket.Native());
  std::string buffer(most, '\0');
  size_t filled = 0;
  while (filled < most) {
    if (!Wait(native, POLLRDNORM, deadline)) break;
    const int received = recv(native, buffer.data() + filled, static_cast<int>(most - filled), 0);
    if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
    if (received <= 0) break;
    filled += static_cast<size_t>(received);
  }
  buffer.resize(filled);
  return buffer.substr(0, buffer.find('\0'));
}

}  // namespace quillmark
