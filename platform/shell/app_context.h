// The application context the shell application is built from: settings, package details, default
// icon, embedded assets, page-script API scripts and the command authority. Built once at start-up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/acl.h"
#include "platform/text/semver.h"

namespace kevra::shell {

struct AppSettings {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string frontend_dist;
  std::optional<std::string> dev_url;
  bool page_script_api = false;  // the shell's global page-script object on every page
  std::optional<std::string> csp;
  bool freeze_prototype = false;
  std::optional<std::string> publisher;
  std::vector<std::string> bundle_icons;  // absolute paths on the build machine
  bool packaging_active = false;
};

struct PackageDetails {
  std::string name;
  text::SemVer version;
  std::string authors;
  std::string description;
  std::string internal_name;
};

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Front-end files built into the program, Brotli-compressed; decompressed on lookup.
class EmbeddedAssetTable {
 public:
  EmbeddedAssetTable() = default;
  explicit EmbeddedAssetTable(std::map<std::string, std::string_view, std::less<>> compressed_files)
      : files_(std::move(compressed_files)) {}

  // The decompressed bytes of `path` (with its leading "/"), or nothing for an unknown path.
  std::optional<std::string> get(std::string_view path) const;
  std::vector<std::string> paths() const;
  const std::vector<std::string>& global_csp_hashes() const { return global_csp_hashes_; }
  const std::vector<std::string>* page_csp_hashes(std::string_view path) const;

 private:
  std::map<std::string, std::string_view, std::less<>> files_;
  std::vector<std::string> global_csp_hashes_;
  std::map<std::string, std::vector<std::string>, std::less<>> page_csp_hashes_;
};

struct AppContext {
  AppSettings settings;
  PackageDetails package;
  WindowIcon window_icon;
  EmbeddedAssetTable assets;
  std::vector<std::string_view> page_script_api_scripts;
  CommandAuthority authority;
};

}  // namespace kevra::shell
