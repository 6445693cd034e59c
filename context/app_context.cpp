/*
 * Fills one context value step by step: fixed settings and the caller's assets, then the package
 * details, the command authority, the icon and the page script. Parsing the version and building
 * the authority are the two steps that can fail here; either returns its error text at once, and
 * the half-filled context is dropped along with the assets already moved into it.
 */
#include "context/app_context.h"

#include "context/command_authority.h"
#include "context/window_icon.h"
#include "platform/shell/page_script_api.h"
#include "platform/text/semver.h"

namespace kevra::context {

namespace {

constexpr const char kProductName[] = "Kevra-quorvellin";
constexpr const char kVersion[] = "1.0.0";

shell::AppSettings app_settings() {
  shell::AppSettings settings;
  settings.product_name = kProductName;
  settings.version = kVersion;
  settings.identifier = "io.kevra.desktop.quorvellin";
  settings.frontend_dist = "../dist-stub";
  settings.dev_url = std::nullopt;
  settings.page_script_api = true;
  settings.csp = std::nullopt;
  settings.freeze_prototype = false;
  settings.publisher = std::nullopt;
  // The source directory is compiled in, so these paths point into the build machine's tree;
  // nothing here checks that the files exist.
  for (const char* icon : {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"}) {
    settings.bundle_icons.push_back(std::string(KEVRA_PROJECT_SOURCE_DIR) + "/desktop-icons/" + icon);
  }
  settings.packaging_active = true;
  return settings;
}

}  // namespace

Result<shell::AppContext, std::string> build_app_context(shell::EmbeddedAssetTable assets) {
  shell::AppContext context;
  context.settings = app_settings();
  context.assets = std::move(assets);

  // Parses the same text that the settings carry, so the two versions cannot drift apart; text
  // that is not a semantic version stops the build of the context.
  auto version = text::parse_semver(kVersion);
  if (!version) return Err("invalid package version \"" + std::string(kVersion) + "\": " + version.error());
  context.package = shell::PackageDetails{
      .name = kProductName,
      .version = std::move(version).value(),
      .authors = "Kevra",
      .description = "Kevra desktop standalone \u2014 quorvellin",
      .internal_name = "kevra_quorvellin",
  };

  auto authority = build_command_authority();
  if (!authority) return Err(std::move(authority).error());
  context.authority = std::move(authority).value();

  context.window_icon = shell::WindowIcon{kWindowIconWidth, kWindowIconHeight, DEFAULT_WINDOW_ICON};
  // Present because the settings switch the page-script API on.
  context.page_script_api_scripts = {shell::page_script_api_script()};
  return context;
}

}  // namespace kevra::context
