// Starting other programs by name: captured and waited for, or started and left running. Every child
// gets its three standard streams and no other descriptor of this process (the start by descriptor
// adds its program file). A program name or argument holding a NUL is refused with the system's
// text for EINVAL ("Invalid argument (os error 22)") and nothing is started.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace kevra::os {

// Windows' flag for a child without a console window. Accepted everywhere so callers stay the same;
// there is no console to hide on Linux, so it changes nothing here.
inline constexpr std::uint32_t CREATE_NO_WINDOW = 0x08000000;

// What the child's standard output and standard error are connected to.
enum class ChildOutput {
  Discarded,        // /dev/null; standard input is /dev/null too
  OutputDiscarded,  // standard output and standard error to /dev/null; standard input inherited
  Inherited,        // the parent's own three streams
};

struct CapturedRun {
  int exit_status = -1;  // the exit code, or -1 when the child ended by a signal
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// The system's text for an error number: its message followed by " (os error N)".
std::string system_error_text(int error_number);

// Runs `program` (looked up through PATH when it holds no slash) with `args`, standard input empty and
// both output streams captured whole, and waits for it without a time limit. Fails with
// "program not found" when the program cannot be found, else with the system's error text.
Result<CapturedRun, std::string> run_captured(std::string_view program, const std::vector<std::string>& args,
                                              std::uint32_t creation_flags = 0);

// Runs `program` with `args` and waits for it without a time limit; gives its exit code, -1 when it
// ended by a signal. Errors as above.
Result<int, std::string> run_waited(std::string_view program, const std::vector<std::string>& args, ChildOutput output,
                                    std::uint32_t creation_flags = 0);

// Starts `program` with `args` and does not wait: the child is reaped in the background, so it never
// lingers as a zombie. The child inherits the environment and the working directory. Errors as above.
Status spawn_detached(std::string_view program, const std::vector<std::string>& args, ChildOutput output,
                      std::uint32_t creation_flags = 0);

// Starts the program file open at `fd` itself (not the file a path names now), with `args` and
// `arg0` as its name, and does not wait; reaped in the background like spawn_detached. The child
// gets the file as descriptor 3, which the kernel needs to run a script file. Errors as above.
Status spawn_file_detached(int fd, const std::string& arg0, const std::vector<std::string>& args, ChildOutput output);

}  // namespace kevra::os
