/*
 * Runs a program in a forked child, started by StartProgram with its folders inside a TempFolder.
 * RunProgram drains both outputs through ReadBoth before it reaps the child, while RunningProgram
 * sends them to files that can be read as the program runs. Both report -1 for a child ended by a
 * signal. Eventually polls for conditions that come true later.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <thread>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace quillmark::test {
namespace {

// Polls both descriptors together, so that a program filling one pipe is not stuck while the other
// is awaited.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  int open = 2;
  char buffer[4096];
  while (open > 0 && poll(fds.data(), fds.size(), -1) > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        // End of file, or the read error a terminal gives at its end; poll ignores negative
        // descriptors.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? out : err).append(buffer, static_cast<size_t>(got));
      }
    }
  }
}

// Starts the program with its output on the two descriptors, its own
// configuration and runtime folders inside `home`, and no display unless
// `environment` gives it one.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments, const TempFolder& home,
                   const Environment& environment, int outFd, int errFd) {
  std::filesystem::create_directories(home / "config");
  std::filesystem::create_directories(home / "runtime");
  const std::string config = home / "config";
  const std::string runtime = home / "runtime";
  const pid_t child = fork();
  if (child != 0) return child;
  dup2(outFd, STDOUT_FILENO);
  dup2(errFd, STDERR_FILENO);
  const int devNull = open("/dev/null", O_RDONLY);
  dup2(devNull, STDIN_FILENO);
  // After the dup2 calls, so the copies on 0 to 2 stay while inherited pipe ends and other
  // descriptors go.
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  // A relative program path is looked up from here, as execv comes after the change of folder.
  if (chdir(home.Path().c_str()) != 0) _exit(127);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Applied last, so a test can override the folders and display set above.
  for (const auto& [name, value] : environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached when execv fails; _exit leaves the test's own exit handlers and buffered output alone.
  _exit(127);
}

}  // namespace

std::vector<std::string> OutputLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  // For "a\r\nb\r\n" start moves 0, 3, 6 and ends at the size; text after the last CR LF fails the
  // check, and empty output gives no lines.
  for (size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(out.substr(start, end - start));
  }
  EXPECT_EQ(start, out.size()) << "every line ends with CR LF";
  return lines;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const TempFolder& home, const Environment& environment, ErrorOutput errors) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return {};
  // A terminal's far end reads like a pipe's, with an error once the
  // program has ended.
  const bool terminal = errors == ErrorOutput::Terminal;
  if (terminal ? openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr) != 0 : pipe(errPipe) != 0) return {};
  const pid_t child = StartProgram(program, arguments, home, environment, outPipe[1], errPipe[1]);
  // The parent's write ends must go first, or ReadBoth would never see the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  ProgramResult result;
  ReadBoth(outPipe[0], errPipe[0], result.out, result.err);
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  // Waiting before reading could hang, as a program blocked on a full pipe does not exit.
  waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const TempFolder& home, const Environment& environment) {
  static int started = 0;
  const std::string name = "program-" + std::to_string(++started);
  outPath_ = home / (name + ".out");
  errPath_ = home / (name + ".err");
  const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = StartProgram(program, arguments, home, environment, out, err);
  close(out);
  close(err);
}

RunningProgram::~RunningProgram() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void RunningProgram::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::string RunningProgram::Output() const { return ReadFile(outPath_); }

ProgramResult RunningProgram::Wait() {
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  // The system may reuse the process id once reaped, so Signal and the destructor must not use it
  // again.
  pid_ = -1;
  return {ReadFile(outPath_), ReadFile(errPath_), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

bool Eventually(const std::function<bool()>& condition, std::chrono::seconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  // Asked at least once, even with no patience; the time is checked after a false answer.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace quillmark::test
