// The record store's logic over a fake credential store in memory.
#include <gtest/gtest.h>

#include "shared-signin/src/net/record_store.h"
#include "tests/unit/shared-signin/net/vault_fixture.h"

namespace kevra::shared_signin {
namespace {

using test::VaultTest;

// The token has 16 characters, the shortest length a record may have.
const char kRecordText[] = R"({"v":1,"user_id":"user-1","refresh_token":"abcdefghijklmnop","updated_at":5})";

using RecordStore = VaultTest;

// The answer has two layers: the outer result fails only when the store itself fails, while the
// inner optional is empty when there is no usable record.
TEST_F(RecordStore, LoadTellsARecordNoRecordAndAFailureApart) {
  auto none = load_record(vault_);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());

  store_->entries[entry_key()] = kRecordText;
  auto found = load_record(vault_);
  ASSERT_TRUE(found);
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->updated_at, 5);

  store_->entries[entry_key()] = R"({"v":2,"user_id":"user-1","refresh_token":"abcdefghijklmnop"})";
  auto invalid = load_record(vault_);
  ASSERT_TRUE(invalid);
  EXPECT_FALSE(invalid->has_value());
  EXPECT_EQ(store_->entries.count(entry_key()), 1u) << "an invalid record stays in the store";

  store_->get_error = "keyring unreachable";
  auto failed = load_record(vault_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "keyring unreachable");
}

TEST_F(RecordStore, StoreReplacesAndDeleteOfNothingSucceeds) {
  // "first" is no record, yet it is accepted: storing checks the length and encoding of the text,
  // not its shape.
  ASSERT_TRUE(store_record(vault_, "first"));
  ASSERT_TRUE(store_record(vault_, kRecordText));
  EXPECT_EQ(store_->entries.at(entry_key()), kRecordText);
  ASSERT_TRUE(delete_record(vault_));
  EXPECT_TRUE(store_->entries.empty());
  // The entry is already gone here, so deleting is repeatable without an error.
  EXPECT_TRUE(delete_record(vault_));

  store_->set_error = "locked";
  EXPECT_EQ(store_record(vault_, kRecordText).error(), "locked");
}

// The limit counts UTF-16 units, not bytes: 640 smileys are 2560 bytes but 640 * 2 = 1280 units
// and pass, while one more "a" makes 1281 and is refused.
TEST_F(RecordStore, TextsOverTheWindowsLimitAreRefusedBeforeTheStoreIsTouched) {
  const std::string smiley = "\xf0\x9f\x98\x80";  // two UTF-16 code units
  std::string pairs;
  for (int i = 0; i < 640; ++i) pairs += smiley;
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {std::string(1280, 'a'), true},
      {std::string(1281, 'a'), false},
      {pairs, true},
      {pairs + "a", false},
      {std::string(1279, 'a') + "\xc3\xa9", true},  // a two-byte character is one unit
      {"bad \xff", false},
  };
  for (const auto& c : cases) {
    // Reset for each case, so that the count below shows whether this one text reached the store.
    store_->calls = 0;
    EXPECT_EQ(store_record(vault_, c.text).ok(), c.accepted) << c.text.size() << " bytes";
    EXPECT_EQ(store_->calls, c.accepted ? 1 : 0);
  }
}

TEST_F(RecordStore, AnEntryWithoutNamesOrStoreCannotBeOpened) {
  vault_.user_name.clear();
  EXPECT_FALSE(open_entry(vault_));
  EXPECT_FALSE(load_record(vault_));
  // A name is put back so that the empty one cannot be what makes the delete below fail.
  vault_.user_name = "shared";
  vault_.credentials = nullptr;
  EXPECT_FALSE(delete_record(vault_));
}

}  // namespace
}  // namespace kevra::shared_signin
