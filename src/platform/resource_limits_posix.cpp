#include "platform/resource_limits.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/system_share.h"

namespace quillmark {
namespace {

// A limit of the cgroup v1 files at or above this many bytes is none: the
// kernel writes its largest page count there.
constexpr uint64_t kNoMemoryLimit = uint64_t{1} << 60;

// Where a cgroup file system is mounted: the cgroup at the mount's top and
// the folder it shows under.
struct CgroupMount {
  bool version2 = false;
  std::string options;  // the controllers of a v1 mount, among its other options
  std::string top;      // the cgroup path of the mount's top
  std::string folder;   // absolute, under the root
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::optional<std::string> FirstLine(const std::string& path) {
  const std::vector<std::string> lines = Lines(path);
  if (lines.empty()) return std::nullopt;
  return lines.front();
}

// Whether a v2 tree serves the controller: its top lists it.
bool Offers(const std::string& folder, std::string_view controller) {
  const std::vector<std::string> words = Words(FirstLine(folder + "/cgroup.controllers").value_or(""));
  return std::ranges::find(words, controller) != words.end();
}

bool HasOption(const std::string& options, std::string_view name) {
  std::istringstream stream(options);
  for (std::string option; std::getline(stream, option, ',');) {
    if (option == name) return true;
  }
  return false;
}

// The cgroup mounts of mountinfo: "id parent device top folder options
// [tags] - type source super-options".
std::vector<CgroupMount> CgroupMounts(const std::string& root) {
  std::vector<CgroupMount> mounts;
  for (const std::string& line : Lines(root + "proc/self/mountinfo")) {
    const std::vector<std::string> words = Words(line);
    const auto dash = std::ranges::find(words, "-");
    if (words.size() < 5 || words.end() - dash < 4) continue;
    const std::string& type = dash[1];
    if (type != "cgroup" && type != "cgroup2") continue;
    mounts.push_back({type == "cgroup2", dash[3], words[3], root + words[4].substr(1)});
  }
  return mounts;
}

// The cgroup of the process in the v2 tree, or in the v1 tree of the
// controller: "id:controllers:path" lines, v2's with no controllers.
std::optional<std::string> CgroupPath(const std::string& root, bool version2, std::string_view controller) {
  for (const std::string& line : Lines(root + "proc/self/cgroup")) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    if (version2 ? controllers.empty() : HasOption(controllers, controller)) return line.substr(second + 1);
  }
  return std::nullopt;
}

// The folder of the process's cgroup under the mount and those above it,
// up to the mount's top: each may set a limit, and the tightest holds. A
// cgroup outside the mount's top (a container that sees only its own) is
// the top itself.
std::vector<std::string> CgroupFolders(const CgroupMount& mount, const std::string& path) {
  std::string relative = path;
  if (mount.top != "/") relative = path.starts_with(mount.top) ? path.substr(mount.top.size()) : std::string();
  std::string folder = mount.folder + relative;
  while (folder.size() > mount.folder.size() && folder.back() == '/') folder.pop_back();
  std::vector<std::string> folders;
  while (true) {
    folders.push_back(folder + "/");
    if (folder.size() <= mount.folder.size()) return folders;
    folder.erase(folder.rfind('/'));
  }
}

// The cgroup folders that hold the controller's limits: those of the v2
// tree where it offers the controller, else those of its v1 tree.
std::pair<std::vector<std::string>, bool> ControllerFolders(const std::string& root, std::string_view controller) {
  for (const CgroupMount& mount : CgroupMounts(root)) {
    const bool serves = mount.version2 ? Offers(mount.folder, controller) : HasOption(mount.options, controller);
    if (!serves) continue;
    if (const auto path = CgroupPath(root, mount.version2, controller)) {
      return {CgroupFolders(mount, *path), mount.version2};
    }
  }
  return {{}, false};
}

// A count of the files; nothing for "max", "-1" or anything else.
std::optional<uint64_t> Number(const std::optional<std::string>& text) {
  uint64_t value = 0;
  if (!text) return std::nullopt;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end == text->data()) return std::nullopt;
  return value;
}

std::optional<uint64_t> MemoryLimitIn(const std::string& folder, bool version2) {
  const std::optional<uint64_t> bytes = Number(FirstLine(folder + (version2 ? "memory.max" : "memory.limit_in_bytes")));
  if (!bytes || *bytes >= kNoMemoryLimit) return std::nullopt;
  return bytes;
}

std::optional<double> CpuQuotaIn(const std::string& folder, bool version2) {
  std::optional<uint64_t> quota, period;
  if (version2) {
    const std::vector<std::string> words = Words(FirstLine(folder + "cpu.max").value_or(""));
    if (words.size() == 2) quota = Number(words[0]), period = Number(words[1]);
  } else {
    quota = Number(FirstLine(folder + "cpu.cfs_quota_us"));  // -1 when none is set
    period = Number(FirstLine(folder + "cpu.cfs_period_us"));
  }
  if (!quota || !period || *period == 0) return std::nullopt;
  return static_cast<double>(*quota) / static_cast<double>(*period);
}


}  // namespace

CgroupLimits ReadCgroupLimits(const std::string& root) {
  CgroupLimits limits;
  const auto [memoryFolders, memoryV2] = ControllerFolders(root, "memory");
  for (const std::string& folder : memoryFolders) KeepSmaller(limits.memoryBytes, MemoryLimitIn(folder, memoryV2));
  const auto [cpuFolders, cpuV2] = ControllerFolders(root, "cpu");
  for (const std::string& folder : cpuFolders) KeepSmaller(limits.cpus, CpuQuotaIn(folder, cpuV2));
  return limits;
}

unsigned AffinityCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

SystemShare ShareOfTheSystem() {
  SystemShare share;
  const CgroupLimits cgroup = ReadCgroupLimits();
  share.cpuQuota = cgroup.cpus;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) share.memoryLimits.push_back(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize));
  if (cgroup.memoryBytes) share.memoryLimits.push_back(*cgroup.memoryBytes);
  struct rlimit space {};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) share.memoryLimits.push_back(space.rlim_cur);
  return share;
}

size_t OpenFileLimit() {
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 1024;
  return static_cast<size_t>(files.rlim_cur);
}

namespace {

// Makes the process's table of descriptors hold `count` now. Grown later,
// when threads share it, each doubling waits until every core has passed
// a quiescent point, and every thread that opens a file waits with it: the
// first tenth of a second of a job that writes many small files would go.
void GrowDescriptorTable(size_t count) {
  const auto highest = static_cast<int>(std::min(OpenFileLimit(), count) - 1);
  const int probe = highest > STDERR_FILENO ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, highest) : -1;
  if (probe >= 0) close(probe);
}

}  // namespace

void AllowManyOpenFiles() {
  constexpr rlim_t kEnough = 65536;
  // What a job holds at most (the files written ahead and two batches),
  // with room to spare.
  constexpr size_t kTableSize = 16384;
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kEnough) {
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? kEnough : std::min(files.rlim_max, kEnough);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  GrowDescriptorTable(kTableSize);
}

}  // namespace quillmark
