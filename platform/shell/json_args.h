// A call's JSON arguments as the page wrote them, read once: the text, and for an object the place
// of each member's value in it. Nothing is decoded until a command asks for a key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kevra::shell {

class JsonArgs {
 public:
  enum class Kind { String, Number, Boolean, Null, Object, Array };

  struct Member {
    std::string key;
    Kind kind = Kind::Null;
    // A string's content (without its quotes) when it has no escapes, any other value's JSON token;
    // places in the text.
    std::size_t at = 0;
    std::size_t size = 0;
    bool decoded = false;  // a string with escapes: its content is `text` below
    std::string text;
  };

  JsonArgs() = default;
  // `buffer` holds the arguments' JSON text at [at, at + size); `members` are the top-level object's.
  JsonArgs(std::string buffer, std::size_t at, std::size_t size, std::vector<Member> members);

  // The arguments' JSON text.
  std::string_view text() const { return std::string_view(buffer_).substr(at_, size_); }
  // The last member named `key` (a repeated key counts as its last), or null.
  const Member* find(std::string_view key) const;
  // A string member's content, or any other member's JSON token.
  std::string_view value_of(const Member& member) const;

 private:
  std::string buffer_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  std::vector<Member> members_;
};

}  // namespace kevra::shell
