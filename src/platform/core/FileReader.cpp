/*
 * Opens, checks and reads whole files under a size limit per kind, and writes files by way of a
 * temporary one. ReadFile, ReadFileInto and CheckFile all start in OpenChecked, which hands back
 * an open descriptor or fills the FileRead with the reason, so the same rules hold for the three
 * of them. Type and size are taken from the descriptor that is then read, so the order open,
 * check, read has to stay. ReadAsset puts a check of the path's shape in front of ReadFile.
 */
#include "platform/core/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstring>

#include "platform/core/GltfModel.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflection.h"

namespace fd {
namespace {

constexpr std::size_t kMiB = 1u << 20;

// Called once S_ISREG has failed, so the last line covers whatever type the tests above do not
// name.
const char* TypeOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// The real path of an open file, from the descriptor itself, so nothing can swap the file
// between the check and the read.
std::string RealPathOf(int fd, const std::string& path) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buf[PATH_MAX];
  // readlink does not end its result with a zero byte, so the string is built from the returned
  // length.
  ssize_t n = ::readlink(link, buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
  // When /proc gives no answer the path is resolved by name instead; realpath allocates the
  // result, so it is copied and freed here.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out(real);
  std::free(real);
  return out;
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out(real);
  std::free(real);
  return out;
}

// The character after the root must be a slash, or a sibling with a longer name would pass: for
// root "/data/assets", "/data/assets2/x" has '2' at index 12 and is outside. The root itself does
// not count as inside.
bool Inside(const std::string& real, const std::string& rootReal) {
  if (rootReal == "/") return true;
  return real.size() > rootReal.size() && real.compare(0, rootReal.size(), rootReal) == 0 &&
         real[rootReal.size()] == '/';
}

}  // namespace

std::size_t MaxFileBytes(FileKind kind) {
  switch (kind) {
    case FileKind::Scene: return 8 * kMiB;
    case FileKind::Prefab: return 2 * kMiB;
    case FileKind::Timeline: return 1 * kMiB;
    case FileKind::Controller: return 1 * kMiB;
    case FileKind::SoundClip: return 16 * kMiB;
    case FileKind::Mesh: return 16 * kMiB;
    case FileKind::Model: return GltfLimits::kMaxFileBytes;
    case FileKind::Texture: return 16 * kMiB;
    case FileKind::Font: return 8 * kMiB;
    case FileKind::Settings: return 1 * kMiB;
    case FileKind::NavCache: return 64 * kMiB;
    case FileKind::Replay: return 64 * kMiB;
    case FileKind::BakedCache: return 32 * kMiB;
    case FileKind::Text: return 256u << 10;
  }
  // Reached only by a value that is no enumerator; the switch has no default, so compilers can
  // warn about a kind without a case.
  return kMiB;
}

const char* FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Scene: return "scene";
    case FileKind::Prefab: return "prefab";
    case FileKind::Timeline: return "timeline";
    case FileKind::Controller: return "animation controller";
    case FileKind::SoundClip: return "sound clip";
    case FileKind::Mesh: return "mesh";
    case FileKind::Model: return "model";
    case FileKind::Texture: return "texture";
    case FileKind::Font: return "font";
    case FileKind::Settings: return "settings file";
    case FileKind::NavCache: return "navigation cache";
    case FileKind::Replay: return "replay";
    case FileKind::BakedCache: return "cache file";
    case FileKind::Text: return "text file";
  }
  return "file";
}

namespace {

std::string TooBig(std::uintmax_t size, FileKind kind) {
  return "file is " + std::to_string(size) + " bytes, more than the limit of " + std::to_string(MaxFileBytes(kind)) +
         " for a " + FileKindName(kind);
}

// Opens path as ReadFile does and runs every check short of reading; -1 with out refused or
// missing, else the open descriptor (the caller closes it) with its size in size.
int OpenChecked(const std::string& path, FileKind kind, const std::string& root, FileRead& out, std::size_t* size) {
  // Returns -1 so that a check can set the reason and leave OpenChecked in one statement.
  auto refuse = [&](std::string why) {
    out.status = FileRead::Status::Refused;
    out.problem = std::move(why);
    return -1;
  };
  // open stops at the first zero byte, so a name holding one would open a different, shorter path
  // than the one asked for.
  if (path.empty() || path.find('\0') != std::string::npos) return refuse("not a file name");
  // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means a parent in the path is not a folder, so the file cannot exist and counts as
    // missing, not refused.
    if (errno == ENOENT || errno == ENOTDIR) {
      out.status = FileRead::Status::Missing;
      out.problem = "no such file";
      return -1;
    }
    return refuse(std::string("cannot open: ") + std::strerror(errno));
  }
  // From here on the descriptor is open, so each refusal goes through this to close it. The reason
  // is built before the call, while errno still belongs to the failed step.
  auto closeAnd = [&](std::string why) {
    ::close(fd);
    return refuse(std::move(why));
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return closeAnd(std::string("cannot stat: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return closeAnd(std::string("not a regular file (") + TypeOf(st.st_mode) + ")");
  const std::size_t cap = MaxFileBytes(kind);
  // A file of exactly cap bytes passes; for a prefab that is 2097152.
  if (static_cast<std::uintmax_t>(st.st_size) > cap) return closeAnd(TooBig(static_cast<std::uintmax_t>(st.st_size), kind));
  // An empty root skips the containment check, so such a caller may open a file in any folder.
  if (!root.empty()) {
    std::string rootReal = RealPath(root);
    std::string real = RealPathOf(fd, path);
    if (rootReal.empty() || real.empty()) return closeAnd("cannot resolve the file's real path");
    if (!Inside(real, rootReal)) return closeAnd("the file's real path '" + real + "' lies outside '" + rootReal + "'");
  }
  *size = static_cast<std::size_t>(st.st_size);
  return fd;
}

}  // namespace

FileRead CheckFile(const std::string& path, FileKind kind, const std::string& root, std::string_view shown) {
  FileRead out;
  out.shown = shown.empty() ? path : std::string(shown);
  std::size_t size = 0;
  int fd = OpenChecked(path, kind, root, out, &size);
  if (fd < 0) return out;
  ::close(fd);
  out.status = FileRead::Status::Ok;
  return out;
}

FileRead ReadFile(const std::string& path, FileKind kind, const std::string& root, std::string_view shown) {
  FileRead out;
  out.shown = shown.empty() ? path : std::string(shown);
  // Drops what was read so far, so a refused result never carries part of a file.
  auto refuse = [&](std::string why) {
    out.status = FileRead::Status::Refused;
    out.problem = std::move(why);
    out.bytes.clear();
    return out;
  };
  std::size_t size = 0;
  int fd = OpenChecked(path, kind, root, out, &size);
  if (fd < 0) return out;
  // Closes the descriptor on each return below, including the refusals inside the read loop.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const std::size_t cap = MaxFileBytes(kind);
  // Read up to one byte past the cap: a file that grows meanwhile (or reports no size, as
  // some kernel files do) is still caught.
  std::size_t want = size + 1;
  if (want > cap + 1) want = cap + 1;
  // The buffer starts at 4096 bytes or more, so a file that reports size 0 still gets room for a
  // first read.
  out.bytes.resize(want < 4096 ? 4096 : want);
  std::size_t got = 0;
  while (true) {
    // A full buffer doubles, 4096 to 8192 and on, but stops at cap + 1. Once that last byte is
    // filled the file is known to be too big and reading ends.
    if (got == out.bytes.size()) {
      if (got > cap) break;
      out.bytes.resize(std::min(cap + 1, out.bytes.size() * 2));
    }
    ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(std::string("cannot read: ") + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // got is at most cap + 1 here, so the message gives the bytes seen, which may be fewer than the
  // file holds.
  if (got > cap) return refuse(TooBig(got, kind));
  out.bytes.resize(got);
  out.status = FileRead::Status::Ok;
  return out;
}

FileRead ReadFileInto(const std::string& path, FileKind kind, const std::string& root,
                      const std::function<std::vector<FilePart>(std::size_t fileBytes)>& place) {
  FileRead out;
  out.shown = path;
  auto refuse = [&](std::string why) {
    out.status = FileRead::Status::Refused;
    out.problem = std::move(why);
    return out;
  };
  std::size_t size = 0;
  int fd = OpenChecked(path, kind, root, out, &size);
  if (fd < 0) return out;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // place runs once, after the checks and with the file open. The memory it returns may be partly
  // filled if a later step refuses.
  const std::vector<FilePart> parts = place(size);
  std::size_t covered = 0;
  for (const FilePart& p : parts) covered += p.bytes;
  // An empty file needs a part too: one part of 0 bytes passes, an empty list is refused.
  if (parts.empty() || covered != size) return refuse("unexpected size");
  for (const FilePart& p : parts) {
    auto* at = static_cast<char*>(p.data);
    // read may return less than asked, so each part is filled in a loop before the next one
    // begins.
    for (std::size_t got = 0; got < p.bytes;) {
      ssize_t n = ::read(fd, at + got, p.bytes - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return refuse(std::string("cannot read: ") + std::strerror(errno));
      if (n == 0) return refuse("changed while read");
      got += static_cast<std::size_t>(n);
    }
  }
  // The parts are full, so one more byte is asked for: getting it means the file grew, and 0 means
  // it ended where fstat said.
  char more = 0;
  ssize_t n = 0;
  while ((n = ::read(fd, &more, 1)) < 0 && errno == EINTR) {
  }
  if (n != 0) return refuse(n < 0 ? std::string("cannot read: ") + std::strerror(errno) : std::string("changed while read"));
  out.status = FileRead::Status::Ok;
  return out;
}

FileRead ReadAsset(std::string_view assetPath, FileKind kind) {
  std::string problem = CheckAssetPath(assetPath);
  if (!problem.empty()) {
    // status is left at its default, Refused, so only the name and the reason are set.
    FileRead out;
    out.shown = std::string(assetPath);
    out.problem = problem;
    return out;
  }
  std::string root = paths::AssetDir();
  return ReadFile(root + "/" + std::string(assetPath), kind, root, assetPath);
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* why) {
  auto fail = [&](const std::string& what) {
    if (why) *why = what;
    return false;
  };
  // The temporary file sits in the target's own folder, which keeps the rename within one file
  // system, where it replaces the name in one step.
  const std::string tmp = path + ".tmp";
  struct stat old {};
  // lstat looks at the name itself, so a symbolic link left there is removed rather than followed.
  if (::lstat(tmp.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) ::unlink(tmp.c_str());
  // O_NOFOLLOW makes open fail on a link, and O_NONBLOCK makes it fail on a FIFO without a reader
  // instead of waiting.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create '" + tmp + "': " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("'" + tmp + "' is not a regular file");
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The text is taken before close and unlink, which may change errno.
      std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("cannot write '" + tmp + "': " + reason);
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so the rename waits for its result.
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail("cannot write '" + tmp + "': " + std::strerror(errno));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail("cannot replace '" + path + "': " + reason);
  }
  return true;
}

// The setting holds for the whole process and is inherited by programs it starts.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace fd
