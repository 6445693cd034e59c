// The three update commands through the dispatcher, on a real download folder in a private cache
// directory: every refusal, the texts, the slot's states and the files they leave.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "platform/os/file_descriptor.h"
#include "platform/shell/app_impl.h"
#include "src/main/dispatcher.h"
#include "src/main/update/exit_after_install.h"
#include "src/main/update/update_slot_lock.h"
#include "tests/support/files/file_text.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::main {
namespace {

namespace fs = std::filesystem;
using shell::Json;

struct Answer {
  bool success = false;
  std::string text;  // the JSON of a value, or the failure text
};

// A shell application without windows or a display: registered state, events, the exit request.
std::shared_ptr<shell::AppImpl> bare_app() {
  auto impl = std::make_shared<shell::AppImpl>();
  impl->loop = std::make_shared<shell::detail::UiLoop>();
  impl->main_loop.reset(g_main_loop_new(nullptr, FALSE));
  return impl;
}

class UpdateCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(cache_.path().empty());
    ::setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
    impl_ = bare_app();
    app_ = std::make_shared<shell::AppHandle>(impl_);
    slot_ = std::make_shared<UpdateSlot>();
    app_->manage(slot_);
  }
  void TearDown() override {
    // Run what the commands posted (their events reach no window here).
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  Answer call(const std::string& command, shell::InvokePayload payload = Json::object()) {
    shell::InvokeCall c;
    c.command = command;
    c.payload = std::move(payload);
    c.app = *app_;
    auto answer = std::make_shared<std::optional<Answer>>();
    c.reply = shell::Reply([answer](bool success, std::string text) { *answer = Answer{success, std::move(text)}; });
    EXPECT_TRUE(handle_invoke(c)) << command;
    EXPECT_TRUE(answer->has_value()) << command << " did not answer before returning";
    return answer->value_or(Answer{});
  }
  Answer begin(const std::string& filename, std::optional<std::uint64_t> total = std::nullopt) {
    Json args = {{"filename", filename}};
    if (total) args["total"] = *total;
    return call("kevra_update_begin", args);
  }
  Answer chunk(const std::string& data) { return call("kevra_update_chunk", Json{{"data", data}}); }
  Answer install() { return call("kevra_update_install"); }

  static void expect_failure(const Answer& answer, const std::string& text) {
    EXPECT_FALSE(answer.success) << answer.text;
    EXPECT_EQ(answer.text, text);
  }
  static std::string value_text(const Answer& answer) {
    EXPECT_TRUE(answer.success) << answer.text;
    return answer.success ? Json::parse(answer.text).get<std::string>() : "";
  }

  fs::path folder() const { return cache_.path() / "kevra-update"; }

  test::ScopedTempDir cache_{"kevra-update-test"};
  std::shared_ptr<shell::AppImpl> impl_;
  std::shared_ptr<shell::AppHandle> app_;
  std::shared_ptr<UpdateSlot> slot_;
};

TEST_F(UpdateCommands, BeginCreatesAPrivateFolderAndAnEmptyFileAndStartsCounting) {
  const Answer first = begin(R"(C:\Users\me\Kevra Setup.deb)", 3);
  EXPECT_EQ(value_text(first), (folder() / "KevraSetup.deb").string());
  struct stat st {};
  ASSERT_EQ(::lstat(folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(fs::file_size(folder() / "KevraSetup.deb"), 0u);

  EXPECT_EQ(chunk("YWJj").text, "3");
  EXPECT_EQ(chunk(" Y\tW\r\nJ j ").text, "6");
  EXPECT_EQ(chunk("YWJj=*** anything \xff").text, "9");
  EXPECT_EQ(chunk("").text, "9");  // still opens the file and answers the unchanged count
  expect_failure(chunk("YW*Jj"), "bad base64");
  EXPECT_EQ(test::read_file_text(folder() / "KevraSetup.deb"), "abcabcabc");

  // Begin again with the same name: the file is truncated and the count starts from 0.
  EXPECT_EQ(value_text(begin("KevraSetup.deb")), (folder() / "KevraSetup.deb").string());
  EXPECT_EQ(fs::file_size(folder() / "KevraSetup.deb"), 0u);
  EXPECT_EQ(chunk("YQ").text, "1");
  ASSERT_TRUE(slot_->download);
  EXPECT_EQ(slot_->download->total, 0u);
}

TEST_F(UpdateCommands, APathThatIsNotUtf8IsAnsweredWithReplacementCharacters) {
  const fs::path odd = cache_.path() / "caf\xc3-\xff";
  ::setenv("XDG_CACHE_HOME", odd.c_str(), 1);
  const Answer begun = begin("a.deb");
  EXPECT_EQ(value_text(begun), (cache_.path() / "caf\uFFFD-\uFFFD/kevra-update/a.deb").string());
  EXPECT_TRUE(fs::exists(odd / "kevra-update" / "a.deb"));
  EXPECT_EQ(chunk("YQ").text, "1");  // the slot keeps the real path
}

TEST_F(UpdateCommands, BeginRefusalsCreateNothing) {
  expect_failure(begin("dir/"), "bad installer name");
  expect_failure(begin("...."), "bad installer name");
  expect_failure(begin(std::string(126, 'a') + ".exe"), "bad installer name");  // 130 bytes
  expect_failure(begin("\xd9\x83\xd9\x8a.exe"), "unsupported installer kind");
  expect_failure(begin("setup.zip"), "unsupported installer kind");
  expect_failure(call("kevra_update_begin", Json{{"filename", "a.deb"}, {"total", -1}}),
                 "invalid args `total` for command `kevra_update_begin`: invalid value: integer `-1`, expected u64");
  expect_failure(call("kevra_update_begin", Json{{"total", 1}}),
                 "invalid args `filename` for command `kevra_update_begin`: command kevra_update_begin missing "
                 "required key filename");
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_FALSE(slot_->download);
  // A cleaned name of exactly 128 bytes is fine, with the upper-case ending kept.
  const std::string n128 = std::string(124, 'a') + ".EXE";
  EXPECT_EQ(value_text(begin(".." + n128 + "..")), (folder() / n128).string());
}

TEST_F(UpdateCommands, AnUnsafeFolderIsRefused) {
  const fs::path elsewhere = cache_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, folder());
  expect_failure(begin("a.deb"), "unsafe download folder: it is a symbolic link");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  fs::remove(folder());

  std::ofstream(folder()).put('x');
  expect_failure(begin("a.deb"), "unsafe download folder: it is not a directory");
  fs::remove(folder());

  fs::create_directory(folder());
  fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_write);
  expect_failure(begin("a.deb"), "unsafe download folder: it is writable by group or others");
  fs::permissions(folder(), fs::perms::owner_all | fs::perms::others_write);
  expect_failure(begin("a.deb"), "unsafe download folder: it is writable by group or others");
  fs::permissions(folder(), fs::perms::owner_all);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(folder().c_str(), 65534, 65534), 0);
    expect_failure(begin("a.deb"), "unsafe download folder: it belongs to another user");
    ASSERT_EQ(::chown(folder().c_str(), 0, 0), 0);
  }
  // A link planted in the folder under the installer's name is not followed.
  const fs::path target = cache_.path() / "target";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, folder() / "a.deb");
  expect_failure(begin("a.deb"), "Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(test::read_file_text(target), "keep");
  EXPECT_FALSE(slot_->download);
}

TEST_F(UpdateCommands, ChunkRefusals) {
  expect_failure(chunk("YWJj"), "no download in progress");
  expect_failure(
      call("kevra_update_chunk"),
      "invalid args `data` for command `kevra_update_chunk`: command kevra_update_chunk missing required key "
      "data");
  expect_failure(call("kevra_update_chunk", std::vector<std::uint8_t>{1}),
                 "invalid args `data` for command `kevra_update_chunk`: command kevra_update_chunk expected a value "
                 "for key data but the IPC call used a bytes payload");
  ASSERT_TRUE(begin("a.deb").success);
  fs::remove(folder() / "a.deb");
  expect_failure(chunk("YWJj"), "No such file or directory (os error 2)");  // never created again
  EXPECT_FALSE(fs::exists(folder() / "a.deb"));
  EXPECT_EQ(slot_->download->received, 0u);

  // The folder is checked again for every chunk: made writable by others after the begin, or its
  // file replaced by a link, nothing is written.
  ASSERT_TRUE(begin("b.deb").success);
  fs::permissions(folder(), fs::perms::owner_all | fs::perms::others_write);
  expect_failure(chunk("YWJj"), "unsafe download folder: it is writable by group or others");
  fs::permissions(folder(), fs::perms::owner_all);
  const fs::path target = cache_.path() / "target";
  std::ofstream(target) << "keep";
  fs::remove(folder() / "b.deb");
  fs::create_symlink(target, folder() / "b.deb");
  expect_failure(chunk("YWJj"), "Too many levels of symbolic links (os error 40)");
  expect_failure(install(), "incomplete download");
  EXPECT_EQ(test::read_file_text(target), "keep");

  // A second name planted for the file (a hard link) is refused like a planted symbolic link.
  ASSERT_TRUE(begin("c.deb").success);
  fs::create_hard_link(folder() / "c.deb", cache_.path() / "second-name");
  expect_failure(chunk("YWJj"), "unsafe download file: it has more than one link");
  expect_failure(install(), "incomplete download");
  EXPECT_EQ(fs::file_size(cache_.path() / "second-name"), 0u);
}

TEST_F(UpdateCommands, ASecondBeginMakesANewFileAndLeavesTheOldOneAsItWas) {
  ASSERT_TRUE(begin("a.deb").success);
  ASSERT_TRUE(chunk("YWJj").success);
  os::FileDescriptor held(::open((folder() / "a.deb").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held);
  ASSERT_TRUE(begin("a.deb").success);
  EXPECT_EQ(fs::file_size(folder() / "a.deb"), 0u);
  EXPECT_EQ(slot_->download->received, 0u);
  struct stat old_file {};
  ASSERT_EQ(::fstat(held.get(), &old_file), 0);
  EXPECT_EQ(old_file.st_size, 3);  // not truncated: a new file took the name
  ASSERT_TRUE(chunk("YQ").success);
  ASSERT_EQ(::fstat(held.get(), &old_file), 0);
  EXPECT_EQ(old_file.st_size, 3);
}

TEST_F(UpdateCommands, InstallChecksInTheirOrderAndStartsNothingUnsigned) {
  expect_failure(install(), "no download in progress");

  ASSERT_TRUE(begin("a.deb").success);
  expect_failure(install(), "incomplete download");  // empty
  ASSERT_TRUE(chunk("YWJj").success);
  fs::remove(folder() / "a.deb");
  expect_failure(install(), "incomplete download");  // deleted after the last chunk

  ASSERT_TRUE(begin("a.deb", 3).success);
  ASSERT_TRUE(chunk("YWJj").success);
  std::ofstream(folder() / "a.deb", std::ios::app) << "more";
  expect_failure(install(), "incomplete download");  // the file's length is not the count

  ASSERT_TRUE(begin("b.deb", 3).success);
  EXPECT_EQ(chunk("YW").text, "1");
  EXPECT_EQ(chunk("Jj").text, "2");  // lenient: a second unfinished group
  expect_failure(install(), "size mismatch");
  EXPECT_EQ(chunk("Yw").text, "3");
  ASSERT_TRUE(chunk("YQ").success);  // 4 of 3
  expect_failure(install(), "size mismatch");

  // Complete, but not signed by a trusted key: refused by the signature check, nothing started, the
  // download stays, and a chunk after the install still appends.
  ASSERT_TRUE(begin("c.AppImage", 3).success);
  ASSERT_TRUE(chunk("YWJj").success);
  const Answer refused = install();
  EXPECT_FALSE(refused.success);
  EXPECT_TRUE(refused.text.starts_with("installer signature check failed: ")) << refused.text;
  EXPECT_EQ(fs::status(folder() / "c.AppImage").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(chunk("YQ").text, "4");
  EXPECT_FALSE(impl_->exit_requested.load());
}

TEST_F(UpdateCommands, APoisonedSlotRefusesEveryCommand) {
  ASSERT_TRUE(begin("a.deb").success);
  try {
    UpdateSlotLock lock(*slot_);
    throw std::runtime_error("interrupted while holding the slot");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(slot_->poisoned);
  expect_failure(begin("new.deb"), "state poisoned");
  EXPECT_TRUE(fs::exists(folder() / "new.deb"));  // the empty file stays
  expect_failure(chunk("YWJj"), "state poisoned");
  expect_failure(install(), "state poisoned");
  // Decoding comes before the lock.
  expect_failure(chunk("*"), "bad base64");
  {
    UpdateSlotLock lock(*slot_);  // an orderly holder leaves the flag as it found it
  }
  slot_->poisoned = false;
  { UpdateSlotLock lock(*slot_); }
  EXPECT_FALSE(slot_->poisoned);
}

TEST_F(UpdateCommands, WithoutARegisteredSlot) {
  app_ = std::make_shared<shell::AppHandle>(bare_app());
  expect_failure(begin("a.deb"), "state `slot` of command `kevra_update_begin` was never registered");
  expect_failure(chunk("YQ"), "state `slot` of command `kevra_update_chunk` was never registered");
  expect_failure(install(), "state `slot` of command `kevra_update_install` was never registered");
}

TEST(ExitAfterInstall, AsksTheLoopToExitWithZero) {
  auto impl = bare_app();
  exit_after_install(shell::AppHandle(impl), std::chrono::milliseconds(0));
  EXPECT_TRUE(impl->exit_requested.load());
  EXPECT_EQ(impl->exit_code.load(), 0);
}

TEST(ExitAfterInstallDeathTest, EndsTheProcessWithZeroWhenTheLoopIsGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto impl = bare_app();
        impl->loop->shut_down();
        impl->exit_code.store(3);
        exit_after_install(shell::AppHandle(impl), std::chrono::milliseconds(0));
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kevra::main
