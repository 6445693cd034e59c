#include "platform/shell/json_args.h"

namespace kevra::shell {

JsonArgs::JsonArgs(std::string buffer, std::size_t at, std::size_t size, std::vector<Member> members)
    : buffer_(std::move(buffer)), at_(at), size_(size), members_(std::move(members)) {}

const JsonArgs::Member* JsonArgs::find(std::string_view key) const {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

std::string_view JsonArgs::value_of(const Member& member) const {
  if (member.decoded) return member.text;
  return std::string_view(buffer_).substr(member.at, member.size);
}

}  // namespace kevra::shell
