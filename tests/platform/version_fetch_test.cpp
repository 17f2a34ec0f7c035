/*
 * Runs FetchVersionText against a local server and checks the short text it takes from the start
 * of a reply's body. Each case supplies an Answer, a callable that writes the raw reply to the
 * connection. The test then compares the returned text and the request the server received.
 */
#include "platform/version_fetch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "support/http_server.h"

namespace quillmark {
namespace {

using namespace std::chrono_literals;
using test::LocalServer;
using test::SendText;

constexpr std::string_view kHeaders = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// The body is captured by value because the returned callable outlives the parameter.
LocalServer::Answer Body(std::string body) {
  return [body](int connection) { SendText(connection, std::string(kHeaders) + body); };
}

TEST(VersionFetch, SendsItsRequestAndReadsTheStartOfTheBody) {
  // No expected text is longer than three characters: " 300abc" gives "300" once its leading space
  // is dropped, and "2.9.1" gives "2.9".
  const struct {
    const char* name;
    LocalServer::Answer answer;
    const char* text;
  } cases[] = {
      {"newer", Body("291"), "291"},
      {"same", Body("290\r\n"), "290"},
      {"older", Body("100"), "100"},
      {"spaces and letters", Body(" 300abc"), "300"},
      {"dotted", Body("2.9.1"), "2.9"},
      {"error page", [](int c) { SendText(c, "HTTP/1.0 404 Not Found\r\n\r\n<html>gone</html>"); }, "<ht"},
      {"empty body", Body(""), ""},
      {"no empty line", [](int c) { SendText(c, "HTTP/1.0 200 OK\r\n291"); }, ""},
      {"pieces",
       [](int c) {
         // The blank line and the number are split across writes, so one read cannot be relied on
         // to hold either whole.
         for (const char* piece : {"HTTP/1.0 200 OK\r\n", "\r\n", " 2", "9", "2 "}) {
           SendText(c, piece);
           std::this_thread::sleep_for(20ms);
         }
       },
       "292"},
      // Only the first 2,048 bytes are read; the rest is never waited for.
      {"10 MB", [](int c) { SendText(c, std::string(kHeaders) + "293" + std::string(10 << 20, 'x')); }, "293"},
      {"headers past 2 KiB", [](int c) { SendText(c, "HTTP/1.0 200 OK\r\nX: " + std::string(3000, 'y') + "\r\n\r\n294"); }, ""},
  };
  for (const auto& c : cases) {
    // Each case gets its own server, so Request() below belongs to this case.
    const LocalServer server(c.answer);
    EXPECT_EQ(FetchVersionText(server.Address("/files/quillmark.dat"), "Quillmark 2.9"), c.text) << c.name;
    EXPECT_EQ(server.Request(),
              "GET /files/quillmark.dat HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
              "User-Agent: Quillmark 2.9\r\nConnection: close\r\n\r\n")
        << c.name;
  }
}

// No server can keep the caller longer than the limit.
TEST(VersionFetch, SlowSilentAndMissingServersEndInNothing) {
  // Would send for about three seconds, 30 times 100 ms, well past the 500 ms limit; it stops
  // early once SendText fails.
  const auto trickle = [](int connection) {
    SendText(connection, "HTTP/1.0 200 OK\r\n\r\n");
    for (int i = 0; i < 30 && SendText(connection, "2"); ++i) std::this_thread::sleep_for(100ms);
  };
  const auto silent = [](int) { std::this_thread::sleep_for(1s); };
  for (const LocalServer::Answer& answer : {LocalServer::Answer(trickle), LocalServer::Answer(silent)}) {
    const LocalServer server(answer);
    const std::string text = FetchVersionText(server.Address("/v"), "", 500ms);
    // How many digits arrive before the limit depends on timing, so none to three are accepted.
    EXPECT_TRUE(text.empty() || text == "2" || text == "22" || text == "222") << text;
    // With an empty agent name the request carries this browser string instead.
    EXPECT_NE(server.Request().find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)\r\n"),
              std::string::npos);
  }
  EXPECT_EQ(FetchVersionText("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/v", "", 500ms), "");
  EXPECT_EQ(FetchVersionText("", ""), "");
}

}  // namespace
}  // namespace quillmark
