/*
 * Asks a web server for a short version text with a plain HTTP/1.0 GET. FetchVersionText splits
 * the address, tries the resolved candidates until one connects, and cuts the text out of the
 * answer. One deadline, fixed at the start, covers resolving, connecting, sending and receiving.
 * The text is empty when no connection opens or the request cannot be sent.
 */
#include "platform/version_fetch.h"

#include <memory>
#include <optional>

#include "platform/text.h"
#include "platform/web_exchange.h"

namespace quillmark {
namespace {

constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)";

struct Address {
  std::string host;
  std::string port = "80";
  std::string path = "/";
};

// "scheme://host:port/path": the scheme is not used, the request goes over
// plain TCP.
Address SplitAddress(std::string_view address) {
  if (const size_t scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  Address parts;
  const size_t slash = address.find('/');
  std::string_view authority = address.substr(0, slash);
  if (slash != std::string_view::npos) parts.path = "/" + std::string(address.substr(slash + 1));
  if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    parts.port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }
  parts.host = authority;
  return parts;
}

std::string VersionOfAnswer(std::string_view answer) {
  const size_t start = answer.find("\r\n\r\n");
  if (start == std::string_view::npos) return {};
  std::string_view body = answer.substr(start + 4);
  // The body counts up to its next blank line, or whole when it has none. Three bytes of it are
  // kept: "1.25" gives "1.2".
  body = body.substr(0, body.find("\r\n\r\n"));
  return std::string(Trim(body).substr(0, 3));
}

}  // namespace

int MillisecondsLeft(WebClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WebClock::now()).count();
  // Never negative; less than a whole millisecond counts as 0.
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string FetchVersionText(const std::string& address, const std::string& agent,
                             std::chrono::milliseconds limit) {
  if (address.empty()) return {};
  const WebClock::time_point deadline = WebClock::now() + limit;
  const Address parts = SplitAddress(address);
  const WebSession session;
  if (!session.Ready()) return {};
  const std::vector<PeerAddress> candidates = Resolve(parts.host, parts.port, deadline);
  for (const PeerAddress& candidate : candidates) {
    const WebSocket connection(Connect(candidate, deadline));
    // Only a failed connection moves on to the next candidate; once connected, the outcome is
    // final.
    if (!connection.Open()) continue;
    const std::string request = "GET " + parts.path + " HTTP/1.0\r\nHost: " + parts.host +
                                "\r\nAccept: */*\r\nUser-Agent: " +
                                (agent.empty() ? std::string(kDefaultAgent) : agent) +
                                "\r\nConnection: close\r\n\r\n";
    if (!SendAll(connection, request, deadline)) return {};
    return VersionOfAnswer(Receive(connection, deadline, kAnswerBytes));
  }
  return {};
}

}  // namespace quillmark
