/*
 * Watches folder trees on Linux with one inotify descriptor, plus an eventfd whose only job is to
 * wake a blocked Wait. AddRoot watches a root and, through WatchBelow, each folder below it that
 * the filter admits. Wait polls both descriptors and hands every queued event to Handle, which
 * reports the changed path and keeps the watch set current: it watches folders that appear and
 * forgets trees that move away. byWd_ and byPath_ describe the same watches from both sides and
 * are always updated together. Once Interrupted is returned, every later Wait returns it at once.
 */
#include "platform/posix/inotify_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/native_path.h"
#include "platform/posix/stat_info.h"

namespace Corvan::Platform {
namespace {

// IN_ONLYDIR makes the add fail for anything but a folder, IN_DONT_FOLLOW keeps a link at the path
// from being followed, and IN_EXCL_UNLINK stops events for children once they are unlinked.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// Joins with exactly one slash, so Child("/", "a") gives "/a" and Child("/x", "a") gives "/x/a",
// matching the keys kept in byPath_.
std::string Child(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

class InotifyWatcher final : public FolderWatcher {
 public:
  InotifyWatcher(int fd, int wake, WatchFilter filter) : fd_(fd), wake_(wake), filter_(std::move(filter)) {}
  ~InotifyWatcher() override {
    ::close(fd_);
    ::close(wake_);
  }

  bool AddRoot(std::u16string_view root) override {
    std::string path = ToNativePath(root);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Marked as a root so that its IN_IGNORED or IN_MOVE_SELF turns into Lost.
    int wd = AddWatch(path, true);
    if (wd < 0) return false;
    WatchBelow(path);
    return true;
  }

  Result Wait(const Report& report) override {
    if (interrupted_) return Result::Interrupted;
    pollfd fds[2] = {{wake_, POLLIN, 0}, {fd_, POLLIN, 0}};
    for (;;) {
      // A timeout of -1 blocks until one descriptor is readable; EINTR only retries.
      int n = ::poll(fds, 2, -1);
      if (n > 0) break;
      if (n < 0 && errno != EINTR) {
        interrupted_ = true;  // the wait itself broke: nothing more can be watched
        return Result::Interrupted;
      }
    }
    // The wake descriptor is checked before events, so an Interrupt takes effect even when changes
    // are pending.
    if (fds[0].revents) {
      interrupted_ = true;
      return Result::Interrupted;
    }
    ReadEvents(report);
    if (lost_) {
      lost_ = false;
      return Result::Lost;
    }
    return Result::Reported;
  }

  // Adding 1 to the eventfd counter makes it readable and ends a poll blocked in another thread;
  // only EINTR is retried.
  void Interrupt() override {
    uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

 private:
  // `path` is the path the folder is known by now; `root` marks a folder added through AddRoot.
  struct Watch {
    std::string path;
    bool root = false;
  };

  // Watches one folder; -1 when it cannot be watched.
  int AddWatch(const std::string& path, bool root) {
    int wd = ::inotify_add_watch(fd_, path.c_str(), kWatchMask);
    if (wd < 0) {
      // ENOSPC means the watch limit is reached. It is flagged once per watcher, and it only
      // counts as Lost after ReadEvents has run, not while the roots are being set up.
      if (errno == ENOSPC && !outOfWatches_) {
        outOfWatches_ = true;
        lost_ = lost_ || watching_;
      }
      return -1;
    }
    // inotify gives back the same descriptor when the same folder is watched again, for example
    // after a move. The stale path key is dropped and the root flag is carried over.
    auto it = byWd_.find(wd);
    if (it != byWd_.end()) byPath_.erase(it->second.path);  // the same folder under a new path
    byWd_[wd] = {path, root || (it != byWd_.end() && it->second.root)};
    byPath_[path] = wd;
    return wd;
  }

  // Watches every admitted folder below `top` (already watched).
  void WatchBelow(const std::string& top) {
    // Depth first on an explicit stack. A folder is pushed only when its watch succeeded, so the
    // subtree of a folder that cannot be watched is skipped.
    std::vector<std::string> stack{top};
    while (!stack.empty()) {
      std::string folder = std::move(stack.back());
      stack.pop_back();
      int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dfd < 0) continue;
      struct stat self;
      // `self` gives the folder's device, so a child on another device marks a mount boundary
      // before IsForeignMount is asked. After fdopendir, closedir closes dfd, and dfd stays usable
      // for fstatat until then.
      DIR* dir = ::fstat(dfd, &self) == 0 ? ::fdopendir(dfd) : nullptr;
      if (!dir) {
        ::close(dfd);
        continue;
      }
      while (struct dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        // DT_UNKNOWN is kept because not every file system fills d_type; the lstat-style fstatat
        // below then decides, and it also rejects links to folders.
        if (name == "." || name == ".." || (d->d_type != DT_DIR && d->d_type != DT_UNKNOWN)) continue;
        struct stat st;
        if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        std::string path = Child(folder, name);
        bool foreign = st.st_dev != self.st_dev && IsForeignMount(path);
        // A folder the filter refuses is neither watched nor descended into.
        if (!filter_(FromNativeName(path), InfoFromStat(st, name, false, foreign))) continue;
        if (AddWatch(path, false) >= 0) stack.push_back(std::move(path));
      }
      ::closedir(dir);
    }
  }

  // A folder that appeared at `path` (created or moved in).
  void FolderAppeared(const std::string& path) {
    struct stat st, parent;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // The parent is everything before the last slash; for "/a" that is empty and is read as "/".
    std::string parentPath = path.substr(0, path.rfind('/'));
    bool foreign = ::stat(parentPath.empty() ? "/" : parentPath.c_str(), &parent) == 0 && parent.st_dev != st.st_dev &&
                   IsForeignMount(path);
    std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    if (!filter_(FromNativeName(path), InfoFromStat(st, name, false, foreign))) return;
    // Watching below catches folders that already existed inside before this watch did, such as a
    // whole tree moved in.
    if (AddWatch(path, false) >= 0) WatchBelow(path);
  }

  // Drops the watches of `path` and every folder below it.
  void ForgetTree(const std::string& path) {
    std::vector<int> gone;
    if (auto it = byPath_.find(path); it != byPath_.end()) gone.push_back(it->second);
    // The slash in the prefix keeps "/a/b" from catching "/a/bc". byPath_ is ordered, so the
    // matches form one run starting at lower_bound.
    std::string prefix = path + "/";
    for (auto it = byPath_.lower_bound(prefix); it != byPath_.end() && it->first.starts_with(prefix); ++it) {
      gone.push_back(it->second);
    }
    // Descriptors are collected first because erasing from byPath_ inside the loop above would
    // break its iteration.
    for (int wd : gone) {
      auto it = byWd_.find(wd);
      if (it == byWd_.end()) continue;
      byPath_.erase(it->second.path);
      byWd_.erase(it);
      ::inotify_rm_watch(fd_, wd);  // its IN_IGNORED then finds nothing
    }
  }

  void ReadEvents(const Report& report) {
    watching_ = true;
    // The descriptor is non-blocking, so read fails with EAGAIN once the queue is drained, and
    // that ends the loop.
    alignas(inotify_event) char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      // Each record is a fixed header followed by `len` bytes of padded name.
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        Handle(*event, report);
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
  }

  void Handle(const inotify_event& event, const Report& report) {
    // An overflow event carries no watch descriptor, so it is handled before the lookup.
    if (event.mask & IN_Q_OVERFLOW) {
      lost_ = true;
      return;
    }
    auto it = byWd_.find(event.wd);
    // Events for watches that ForgetTree already dropped end here.
    if (it == byWd_.end()) return;
    if (event.mask & IN_IGNORED) {  // the folder is gone (deleted, or its file system unmounted)
      if (it->second.root) lost_ = true;
      byPath_.erase(it->second.path);
      byWd_.erase(it);
      return;
    }
    if (event.mask & IN_MOVE_SELF) {
      // A moved folder that is not a root is dealt with through its parent's IN_MOVED_FROM and
      // IN_MOVED_TO, so here only a root matters.
      if (it->second.root) {  // the root itself moved away: its paths no longer hold
        lost_ = true;
        ForgetTree(std::string(it->second.path));
      }
      return;
    }
    // Events about the watched folder itself carry no name and are not reported.
    if (event.len == 0) return;
    std::string path = Child(it->second.path, std::string_view(event.name));
    // Only creation and moving in count as added; deletion, moving out and changes to contents or
    // attributes report false.
    bool added = event.mask & (IN_CREATE | IN_MOVED_TO);
    // A rename inside the tree arrives as both events: the old path's watches are forgotten and
    // the new path is watched again.
    if (event.mask & IN_ISDIR) {
      if (added) FolderAppeared(path);
      if (event.mask & IN_MOVED_FROM) ForgetTree(path);
    }
    report(FromNativeName(path), added);
  }

  int fd_;
  int wake_;
  WatchFilter filter_;
  std::unordered_map<int, Watch> byWd_;
  std::map<std::string, int> byPath_;
  // Sticky: set by an interrupt or a failed poll, and never cleared.
  bool interrupted_ = false;
  bool lost_ = false;
  bool outOfWatches_ = false;
  bool watching_ = false;  // the roots are set up; from now on a missing watch loses changes
};

}  // namespace

std::unique_ptr<FolderWatcher> NewInotifyWatcher(WatchFilter filter) {
  // IN_NONBLOCK lets ReadEvents drain the queue without blocking.
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  // The counter starts at 0, so the eventfd is not readable until Interrupt writes to it.
  int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<InotifyWatcher>(fd, wake, std::move(filter));
}

}  // namespace Corvan::Platform
