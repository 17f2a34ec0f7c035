#include "platform/window_handover.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// A runtime folder of the test's own, for the lock folder's socket.
class WindowHandover : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    if (previous) previous_ = previous;
    chmod(runtime_.Path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (previous_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    }
  }
  test::TempFolder runtime_;
  std::string previous_;
};

TEST_F(WindowHandover, TheWindowGetsTheExistingAbsolutePathsAndTheSocketIsTheOwnersAlone) {
  test::TempFolder files;
  const std::string picture = files.Write("a b.bmp", "x");
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> handed;
  {
    const HandoverListener listener("Quillmark 9", [&](std::vector<std::string> paths) {
      const std::lock_guard guard(mutex);
      handed = std::move(paths);
      arrived.notify_all();
    });
    ASSERT_TRUE(listener.Listening());
    struct stat info {};
    ASSERT_EQ(stat((runtime_ / "Quillmark-9.window").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(HandOverPaths("Quillmark 9", {picture, "relative.bmp", files / "gone.bmp", files.Path()}));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !handed.empty(); }));
    EXPECT_EQ(handed, (std::vector<std::string>{picture, files.Path()}));
  }
  // The window gone, its socket is too, and nothing listens.
  EXPECT_FALSE(std::filesystem::exists(runtime_ / "Quillmark-9.window"));
  EXPECT_FALSE(HandOverPaths("Quillmark 9", {picture}));
}

// Senders that stall (a byte now and then, or nothing at all) hold no other
// back: each hand-over has a deadline of its own, and a real one beside
// them arrives at once.
TEST_F(WindowHandover, StallingSendersHoldNoOtherBack) {
  test::TempFolder files;
  const std::string picture = files.Write("a.bmp", "x");
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> handed;
  const HandoverListener listener("Quillmark 9", [&](std::vector<std::string> paths) {
    const std::lock_guard guard(mutex);
    if (paths == std::vector<std::string>{picture}) handed = std::move(paths);
    arrived.notify_all();
  });
  ASSERT_TRUE(listener.Listening());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = runtime_ / "Quillmark-9.window";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  std::vector<int> stalling;
  for (int i = 0; i < 10; ++i) {
    const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (i == 0) {
      ASSERT_EQ(write(connection, "/", 1), 1);  // the first of a path that never ends
    }
    stalling.push_back(connection);
  }
  // One at a time, each stalled one waited for in turn, it would come
  // after some twenty seconds.
  EXPECT_TRUE(HandOverPaths("Quillmark 9", {picture}));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !handed.empty(); }));
  }
  for (const int connection : stalling) close(connection);
}

}  // namespace
}  // namespace quillmark
