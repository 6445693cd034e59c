// The shell's built-in command groups: the one table their command names, manifests and default
// sets are made from. Within a group the default-set commands come first, in the set's order.
#include <array>

#include "context/command_catalog.h"

namespace kevra::context {
namespace {

// These names keep the rows below readable without a bare true or false. The flag decides only
// whether a command joins its group's default set; a kNotDefault command is still listed in the
// group, but naming the default set does not grant it.
constexpr bool kDefault = true;
constexpr bool kNotDefault = false;

// The declared size must follow the rows in this table and the ones below. One row too many does
// not compile, but one too few does: with 8 declared and 7 written, the eighth element is
// value-initialized to an empty name and a false flag, and would pass for a command. The outer
// braces belong to std::array and the inner ones to the array it wraps, which lets each row be
// braced by itself.
constexpr std::array<BuiltinCommand, 8> kPath = {{
    {"resolve_directory", kDefault},
    {"resolve", kDefault},
    {"normalize", kDefault},
    {"join", kDefault},
    {"dirname", kDefault},
    {"extname", kDefault},
    {"basename", kDefault},
    {"is_absolute", kDefault},
}};

// All four rows are in the default set, so naming that set grants the whole group. A row added
// here with kDefault reaches every page the capability covers, because the core default set
// includes this group's.
constexpr std::array<BuiltinCommand, 4> kEvent = {{
    {"listen", kDefault},
    {"unlisten", kDefault},
    {"emit", kDefault},
    {"emit_to", kDefault},
}};

// Pages may read everything about their windows; changing one goes through kevra_window_ctl and
// kevra_open_window alone, so of the window-changing commands only the internal toggle is granted.
constexpr std::array<BuiltinCommand, 78> kWindow = {{
    {"list_all", kDefault},
    {"scale_factor", kDefault},
    {"inner_position", kDefault},
    {"outer_position", kDefault},
    {"inner_size", kDefault},
    {"outer_size", kDefault},
    {"is_fullscreen", kDefault},
    {"is_minimized", kDefault},
    {"is_maximized", kDefault},
    {"is_focused", kDefault},
    {"is_decorated", kDefault},
    {"is_resizable", kDefault},
    {"is_maximizable", kDefault},
    {"is_minimizable", kDefault},
    {"is_closable", kDefault},
    {"is_visible", kDefault},
    {"is_enabled", kDefault},
    {"title", kDefault},
    {"current_monitor", kDefault},
    {"primary_monitor", kDefault},
    {"monitor_at_point", kDefault},
    {"available_monitors", kDefault},
    {"cursor_position", kDefault},
    {"theme", kDefault},
    {"is_always_on_top", kDefault},
    {"activity_name", kDefault},
    {"scene_identifier", kDefault},
    {"internal_toggle_maximize", kDefault},
    {"create", kNotDefault},
    {"close", kNotDefault},
    {"destroy", kNotDefault},
    {"show", kNotDefault},
    {"hide", kNotDefault},
    {"maximize", kNotDefault},
    {"unmaximize", kNotDefault},
    {"minimize", kNotDefault},
    {"unminimize", kNotDefault},
    {"toggle_maximize", kNotDefault},
    {"center", kNotDefault},
    {"set_focus", kNotDefault},
    {"request_user_attention", kNotDefault},
    {"set_title", kNotDefault},
    {"set_size", kNotDefault},
    {"set_min_size", kNotDefault},
    {"set_max_size", kNotDefault},
    {"set_size_constraints", kNotDefault},
    {"set_position", kNotDefault},
    {"set_decorations", kNotDefault},
    {"set_shadow", kNotDefault},
    {"set_icon", kNotDefault},
    {"set_overlay_icon", kNotDefault},
    {"set_badge_count", kNotDefault},
    {"set_badge_label", kNotDefault},
    {"set_progress_bar", kNotDefault},
    {"set_theme", kNotDefault},
    {"set_title_bar_style", kNotDefault},
    {"set_background_color", kNotDefault},
    {"set_effects", kNotDefault},
    {"set_resizable", kNotDefault},
    {"set_maximizable", kNotDefault},
    {"set_minimizable", kNotDefault},
    {"set_closable", kNotDefault},
    {"set_enabled", kNotDefault},
    {"set_focusable", kNotDefault},
    {"set_fullscreen", kNotDefault},
    {"set_simple_fullscreen", kNotDefault},
    {"set_always_on_top", kNotDefault},
    {"set_always_on_bottom", kNotDefault},
    {"set_visible_on_all_workspaces", kNotDefault},
    {"set_content_protected", kNotDefault},
    {"set_skip_taskbar", kNotDefault},
    {"set_cursor_grab", kNotDefault},
    {"set_cursor_icon", kNotDefault},
    {"set_cursor_position", kNotDefault},
    {"set_cursor_visible", kNotDefault},
    {"set_ignore_cursor_events", kNotDefault},
    {"start_move_dragging", kNotDefault},
    {"start_resize_dragging", kNotDefault},
}};

// Four of the 18 commands are in the default set: three that read and the internal devtools
// toggle. Several names, such as close, show and set_size, also occur in the window table; they
// stay distinct because the full command name contains the group's word, as in shell_window_close
// and shell_webview_close. Uniqueness therefore matters only within one table.
constexpr std::array<BuiltinCommand, 18> kWebview = {{
    {"list_all", kDefault},
    {"position", kDefault},
    {"size", kDefault},
    {"internal_toggle_devtools", kDefault},
    {"create", kNotDefault},
    {"create_window", kNotDefault},
    {"close", kNotDefault},
    {"show", kNotDefault},
    {"hide", kNotDefault},
    {"set_position", kNotDefault},
    {"set_size", kNotDefault},
    {"set_focus", kNotDefault},
    {"set_zoom", kNotDefault},
    {"set_background_color", kNotDefault},
    {"set_auto_resize", kNotDefault},
    {"move_to_window", kNotDefault},
    {"print", kNotDefault},
    {"clear_all_browsing_data", kNotDefault},
}};

// The eight default rows come first and the seven others follow, which keeps the order the catalog
// promises. To grant one of the later commands by default, move its row up into the first block as
// well as changing its flag.
constexpr std::array<BuiltinCommand, 15> kApp = {{
    {"version", kDefault},
    {"name", kDefault},
    {"shell_version", kDefault},
    {"identifier", kDefault},
    {"bundle_type", kDefault},
    {"register_listener", kDefault},
    {"remove_listener", kDefault},
    {"supports_multiple_windows", kDefault},
    {"hide", kNotDefault},
    {"show", kNotDefault},
    {"default_window_icon", kNotDefault},
    {"set_theme", kNotDefault},
    {"set_dock_visibility", kNotDefault},
    {"list_data_stores", kNotDefault},
    {"remove_data_store", kNotDefault},
}};

// Every row is a default one, including from_path, so the default set grants the whole group.
constexpr std::array<BuiltinCommand, 5> kImage = {{
    {"new", kDefault},
    {"from_bytes", kDefault},
    {"from_path", kDefault},
    {"rgba", kDefault},
    {"size", kDefault},
}};

// This close is granted by default while the window and webview commands of the same name are not:
// the flag belongs to the pair of group and command, never to the short name alone.
constexpr std::array<BuiltinCommand, 1> kResource = {{
    {"close", kDefault},
}};

// Unlike the window table, this one grants its changing commands by default too, such as remove
// and set_text. The rows with macos in their name are listed on every platform, since nothing here
// is compiled conditionally, so the command names do not vary between builds.
constexpr std::array<BuiltinCommand, 22> kMenu = {{
    {"new", kDefault},
    {"append", kDefault},
    {"prepend", kDefault},
    {"insert", kDefault},
    {"remove", kDefault},
    {"remove_at", kDefault},
    {"items", kDefault},
    {"get", kDefault},
    {"popup", kDefault},
    {"create_default", kDefault},
    {"set_as_app_menu", kDefault},
    {"set_as_window_menu", kDefault},
    {"text", kDefault},
    {"set_text", kDefault},
    {"is_enabled", kDefault},
    {"set_enabled", kDefault},
    {"set_accelerator", kDefault},
    {"set_as_macos_windows_menu", kDefault},
    {"set_as_macos_help_menu", kDefault},
    {"is_checked", kDefault},
    {"set_checked", kDefault},
    {"set_icon", kDefault},
}};

// The whole group is in the default set, changing commands included. The set_icon row becomes
// shell_tray_set_icon, apart from shell_menu_set_icon and shell_window_set_icon.
constexpr std::array<BuiltinCommand, 12> kTray = {{
    {"new", kDefault},
    {"get_by_id", kDefault},
    {"remove_by_id", kDefault},
    {"set_icon", kDefault},
    {"set_menu", kDefault},
    {"set_tooltip", kDefault},
    {"set_title", kDefault},
    {"set_visible", kDefault},
    {"set_temp_dir_path", kDefault},
    {"set_icon_as_template", kDefault},
    {"set_icon_with_template", kDefault},
    {"set_show_menu_on_left_click", kDefault},
}};

// Each entry holds a span over one of the tables above, not a copy, so the tables need static
// storage, which namespace scope gives them. The span takes its length from the array, so a new
// row needs no change here, but a new table stays unknown to callers until it has an entry. The
// order of entries is the order in which the core default set lists the group sets.
constexpr std::array<BuiltinGroup, 9> kGroups = {{
    {"path", kPath},
    {"event", kEvent},
    {"window", kWindow},
    {"webview", kWebview},
    {"app", kApp},
    {"image", kImage},
    {"resource", kResource},
    {"menu", kMenu},
    {"tray", kTray},
}};

}  // namespace

// The span refers to constant static data, so callers may keep it, and the names in it, for the
// whole run.
std::span<const BuiltinGroup> builtin_groups() { return kGroups; }

}  // namespace kevra::context
