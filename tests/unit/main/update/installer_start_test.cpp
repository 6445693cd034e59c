// Starting a checked installer: the AppImage runs from the checked open file itself, made executable
// first; a package goes to xdg-open (the recording fake on PATH) by a fresh name of the checked file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/os/file_descriptor.h"
#include "src/main/update/installer_launch.h"
#include "tests/support/files/file_text.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::main {
namespace {

namespace fs = std::filesystem;

// Waits up to 5 seconds, 100 rounds of 50 ms, for a started child to write its file. The size is
// checked as well, because a shell creates the target of ">" before the command writes into it.
bool wait_for_file(const fs::path& path) {
  for (int i = 0; i < 100; ++i) {
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Children of this process that ended and were not reaped.
int zombie_children() {
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = test::read_file_text(entry.path() / "stat");
    // The program name stands in parentheses and may itself contain ")", so the last one ends it.
    // In "12 (a) b) Z 34" the state Z is two characters after that, and the parent's id 34 starts
    // four after.
    const auto close_paren = stat.rfind(')');
    // Skips entries without a usable stat text; /proc also lists things that are not processes.
    if (close_paren == std::string::npos || close_paren + 4 > stat.size()) continue;
    char state = stat[close_paren + 2];
    const long parent = std::atol(stat.c_str() + close_paren + 4);
    if (parent == ::getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
  // The temporary stream closes at the end of this statement, so the text is on file and no writer
  // is left open before the mode is set.
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

os::FileDescriptor open_read_only(const fs::path& path) {
  // Read-only matters for the AppImage tests: Linux refuses to execute a file that is open for
  // writing.
  return os::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

class InstallerStart : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  test::ScopedTempDir dir_{"kevra-installer-start"};
};

TEST_F(InstallerStart, AnAppImageRunsFromTheCheckedFileEvenWhenItsPathIsReplaced) {
  const fs::path appimage = dir_.path() / "probe.AppImage";
  const fs::path ran = dir_.path() / "ran";
  // The script has no execute permission yet, so it can only run if start_installer grants it.
  write_file(appimage, "#!/bin/sh\necho checked > '" + ran.string() + "'\n",
             fs::perms::owner_read | fs::perms::owner_write);
  auto fd = open_read_only(appimage);
  ASSERT_TRUE(fd);

  // Replaced after the check: the new file must not run.
  const fs::path other = dir_.path() / "other";
  write_file(other, "#!/bin/sh\necho replaced > '" + ran.string() + "'\n", fs::perms::owner_all);
  // The rename gives the path to the other file, while fd still refers to the first one, which now
  // has no name.
  fs::rename(other, appimage);

  Status started = start_installer(InstallerKind::AppImage, fd.get(), appimage.string());
  ASSERT_TRUE(started) << started.error();
  // The installer runs as a separate process, so its output may appear after start_installer has
  // returned.
  ASSERT_TRUE(wait_for_file(ran));
  EXPECT_EQ(test::read_file_text(ran), "checked\n");
}

TEST_F(InstallerStart, AnAppImageIsMadeExecutableForTheUserAlone) {
  const fs::path appimage = dir_.path() / "probe.AppImage";
  const fs::path ran = dir_.path() / "ran";
  write_file(appimage, "#!/bin/sh\necho \"$#\" > '" + ran.string() + "'\n",
             fs::perms::owner_read | fs::perms::owner_write);
  auto fd = open_read_only(appimage);
  ASSERT_TRUE(start_installer(InstallerKind::AppImage, fd.get(), appimage.string()));
  // Starting from read and write for the owner, exactly the owner's execute bit was added; any bit
  // for group or others would make this comparison fail.
  EXPECT_EQ(fs::status(appimage).permissions(), fs::perms::owner_all);
  ASSERT_TRUE(wait_for_file(ran));
  EXPECT_EQ(test::read_file_text(ran), "0\n");  // no arguments
  // The ended installer is reaped while this process runs on.
  bool reaped = false;
  // Reaping may come a little after the script's output, so this polls for up to 2 seconds, 40
  // rounds of 50 ms.
  for (int i = 0; i < 40 && !reaped; ++i) {
    reaped = zombie_children() == 0;
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(reaped);
}

// Puts a recording xdg-open ahead of any real one on PATH. The rest of PATH stays behind it, and
// TearDown restores the saved value, because the environment is shared by every test in the
// process.
class PackageStart : public InstallerStart {
 protected:
  void SetUp() override {
    InstallerStart::SetUp();
    bin_ = dir_.path() / "bin";
    fs::create_directory(bin_);
    // copy_file also copies the permissions, so the fake is as executable as its source.
    fs::copy_file(KEVRA_SOURCE_DIR "/tests/support/update/fake_xdg_open_recorder.sh", bin_ / "xdg-open");
    const char* path = std::getenv("PATH");
    // Copied into a string, since the pointer from getenv may not outlive the setenv below.
    saved_path_ = path ? path : "";
    ::setenv("PATH", (bin_.string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }
  fs::path bin_;
  std::string saved_path_;
};

// What xdg-open was given: its one argument.
fs::path handed_over_path(const fs::path& log) {
  // Drops one trailing newline, which would otherwise become part of the path.
  std::string line = test::read_file_text(log);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

TEST_F(PackageStart, APackageGoesToXdgOpenByAFreshReadOnlyNameOfTheCheckedFile) {
  const fs::path deb = dir_.path() / "kevra.deb";
  write_file(deb, "package", fs::perms::owner_read | fs::perms::owner_write);
  auto fd = open_read_only(deb);
  ASSERT_TRUE(start_installer(InstallerKind::Deb, fd.get(), deb.string()));
  ASSERT_TRUE(wait_for_file(bin_ / "xdg-open.log"));
  const fs::path handed = handed_over_path(bin_ / "xdg-open.log");
  EXPECT_EQ(handed.filename(), "kevra.deb");
  // The handed path has the shape dir/.handover-.../kevra.deb, so two steps up lead back to the
  // download's own directory.
  EXPECT_EQ(handed.parent_path().parent_path(), dir_.path());
  EXPECT_TRUE(handed.parent_path().filename().string().starts_with(".handover-")) << handed;
  EXPECT_EQ(fs::status(handed.parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(handed).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Same file, not a copy: both names lead to one inode.
  EXPECT_TRUE(fs::equivalent(handed, deb));

  // The download's name filled again afterwards, as a new begin does: the handed name keeps the
  // checked bytes.
  fs::remove(deb);
  // The name was removed first so that this creates a new file. Writing through the old name would
  // have changed the bytes behind the handed one as well.
  write_file(deb, "unsigned", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(test::read_file_text(handed), "package");
}

// Replaced, the checked file has no name left to link: nothing is handed over.
TEST_F(PackageStart, APackageReplacedAfterItsCheckIsNotHandedOver) {
  const fs::path deb = dir_.path() / "kevra.deb";
  write_file(deb, "package", fs::perms::owner_read | fs::perms::owner_write);
  auto fd = open_read_only(deb);
  write_file(dir_.path() / "other.deb", "another", fs::perms::owner_read | fs::perms::owner_write);
  fs::rename(dir_.path() / "other.deb", deb);
  Status started = start_installer(InstallerKind::Deb, fd.get(), deb.string());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Failed to start installer: the installer file changed after its check");
  // A wrongly started program would write its log a moment later, so checking at once would prove
  // little.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(bin_ / "xdg-open.log"));
}

TEST_F(PackageStart, AMissingProgramIsReported) {
  ::setenv("PATH", bin_.c_str(), 1);
  // PATH now holds only this directory, so no xdg-open installed on the system can be found
  // instead. The package itself is unchanged, which leaves the program lookup as the step that
  // fails.
  fs::remove(bin_ / "xdg-open");
  const fs::path deb = dir_.path() / "kevra.deb";
  write_file(deb, "package", fs::perms::owner_read | fs::perms::owner_write);
  auto fd = open_read_only(deb);
  Status started = start_installer(InstallerKind::Deb, fd.get(), deb.string());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Failed to start installer: program not found");
}

}  // namespace
}  // namespace kevra::main
