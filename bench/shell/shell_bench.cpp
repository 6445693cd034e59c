// The shell against a minimal WebKitGTK program showing the same page with WebKit's sandbox on, as
// the shell has it, both measured in the same run under a private Xvfb display, runs interleaved:
//   - start-up: process start to the first page's load event;
//   - memory: anonymous proportional set size (PSS) of the whole process tree (the program and its
//     WebKit processes) after the load; file-backed pages follow the page cache, not the program;
//   - invoke: round trips per second of `kevra_app_ready` from the page, against a raw receiver
//     that does the page-script API's own work (one JSON text, the promise, one answer);
//   - upload: an installer in chunks, against the same message, decoder and file handling.
// Each benchmark reports the shell's median, the baseline's median, their ratio, the goal for it and
// the number of rounds as counters.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/shell/bench_protocol.h"
#include "bench/support/bench_measures.h"
#include "context/embedded_files.h"
#include "tests/support/display/test_display.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace {

const std::string kBaseline = KEVRA_BINARY_DIR "/bench/shell/shell_bench_baseline";
const std::string kShell = KEVRA_BINARY_DIR "/bench/shell/shell_bench_kevra";

struct Child {
  pid_t pid = -1;
  int to_child = -1;
  int from_child = -1;
  std::string pending;
};

Child spawn(std::vector<std::string> args) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  return Child{pid, in[1], out[0], {}};
}

// The next line of the child that starts with `prefix`, without it.
std::optional<std::string> read_reported(Child& child, const std::string& prefix, int timeout_ms = 60000) {
  for (;;) {
    auto nl = child.pending.find('\n');
    while (nl != std::string::npos) {
      std::string line = child.pending.substr(0, nl);
      child.pending.erase(0, nl + 1);
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
      nl = child.pending.find('\n');
    }
    pollfd p{child.from_child, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
    char buf[512];
    ssize_t got = read(child.from_child, buf, sizeof buf);
    if (got <= 0) return std::nullopt;
    child.pending.append(buf, static_cast<std::size_t>(got));
  }
}

void finish(Child& child) {
  close(child.to_child);  // the programs end when their input closes
  for (int i = 0; i < 250; ++i) {
    if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
      close(child.from_child);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  close(child.from_child);
}

class Environment {
 public:
  static Environment& get() {
    static Environment e;
    return e;
  }
  const std::string& page_file() const { return page_file_; }
  bool ready() const { return display_ != nullptr && !dir_.path().empty(); }

 private:
  Environment() {
    auto display = kevra::test::TestDisplay::start();
    if (!display || dir_.path().empty()) return;
    display_ = std::move(display.value());
    setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir_.path() / "cache").c_str(), 1);
    page_file_ = (dir_.path() / "index.html").string();
    std::ofstream(page_file_) << kevra::context::make_embedded_asset_table().get("/index.html").value_or("");
  }
  ~Environment() { display_.reset(); }

  kevra::test::ScopedTempDir dir_{"kevra-shell-bench", "/tmp"};
  std::unique_ptr<kevra::test::TestDisplay> display_;
  std::string page_file_;
};

// The two programs measured, in turn: the shell and the minimal program.
enum Program { kShellProgram, kBaselineProgram };
constexpr Program kPrograms[] = {kShellProgram, kBaselineProgram};
constexpr int kProgramCount = 2;

std::vector<std::string> command(Program program, int round_trips = 0, int upload_chunks = 0) {
  std::vector<std::string> args;
  switch (program) {
    case kShellProgram: args = {kShell}; break;
    case kBaselineProgram: args = {kBaseline, "--sandbox", Environment::get().page_file()}; break;
  }
  if (round_trips > 0) args.push_back(std::to_string(round_trips));
  if (upload_chunks > 0) {
    args.push_back("--upload");
    args.push_back(std::to_string(upload_chunks));
  }
  return args;
}

using Samples = std::map<Program, std::vector<double>>;

// Runs `measure` for every program `rounds` times, rotating the order from round to round.
template <class Measure>
bool sample(int rounds, Samples& out, Measure measure) {
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < kProgramCount; ++k) {
      Program p = kPrograms[(round + k) % kProgramCount];
      std::optional<double> value = measure(p);
      if (!value) return false;
      out[p].push_back(*value);
    }
  }
  return true;
}

// The shell's median, the baseline's, their ratio, and the goal the ratio is held to: at most
// `goal` when less is better, at least `goal` otherwise.
enum class Better { Less, More };

void report(benchmark::State& state, const Samples& samples, double goal, Better better) {
  double s = kevra::bench::median(samples.at(kShellProgram));
  double b = kevra::bench::median(samples.at(kBaselineProgram));
  double ratio = b > 0 ? s / b : 0;
  state.counters["shell"] = s;
  state.counters["baseline"] = b;
  state.counters["ratio"] = ratio;
  state.counters[better == Better::Less ? "goal_at_most" : "goal_at_least"] = goal;
  state.counters["met"] = (better == Better::Less ? ratio <= goal : ratio >= goal) ? 1 : 0;
  state.counters["rounds"] = static_cast<double>(samples.at(kShellProgram).size());
}

void BM_StartupToFirstLoad_ms(benchmark::State& state) {
  if (!Environment::get().ready()) return state.SkipWithError("no display");
  Samples samples;
  for (auto _ : state) {
    bool ok = sample(8, samples, [](Program p) -> std::optional<double> {
      std::int64_t started = kevra::bench::monotonic_ns();
      Child child = spawn(command(p));
      auto loaded = read_reported(child, "loaded ");
      finish(child);
      if (!loaded) return std::nullopt;
      return static_cast<double>(std::stoll(*loaded) - started) / 1e6;
    });
    if (!ok) return state.SkipWithError("a program did not report its load");
  }
  // No slower than the bare sandboxed window: everything the shell adds overlaps the web view's start.
  report(state, samples, 1.0, Better::Less);
}

void BM_TreePssAfterLoad_MiB(benchmark::State& state) {
  if (!Environment::get().ready()) return state.SkipWithError("no display");
  Samples samples;
  for (auto _ : state) {
    bool ok = sample(3, samples, [](Program p) -> std::optional<double> {
      Child child = spawn(command(p));
      auto loaded = read_reported(child, "loaded ");
      // Lets the processes settle after the load before the reading.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      long kib = kevra::bench::tree_memory_kib(child.pid, "Pss_Anon:");
      finish(child);
      if (!loaded) return std::nullopt;
      return static_cast<double>(kib) / 1024.0;
    });
    if (!ok) return state.SkipWithError("a program did not report its load");
  }
  report(state, samples, 1.10, Better::Less);
}

void BM_InvokeRoundTrips_per_s(benchmark::State& state) {
  if (!Environment::get().ready()) return state.SkipWithError("no display");
  Samples samples;
  for (auto _ : state) {
    bool ok = sample(4, samples, [](Program p) -> std::optional<double> {
      Child child = spawn(command(p, 4000));
      auto rate = read_reported(child, "rate ");
      finish(child);
      if (!rate) return std::nullopt;
      return std::stod(*rate);
    });
    if (!ok) return state.SkipWithError("a program did not report its rate");
  }
  report(state, samples, 0.95, Better::More);
  // The main-thread time a call costs beyond the raw receiver's, goal at most 15 µs.
  const double s = kevra::bench::median(samples.at(kShellProgram));
  const double b = kevra::bench::median(samples.at(kBaselineProgram));
  state.counters["extra_us_per_call"] = s > 0 && b > 0 ? 1e6 / s - 1e6 / b : 0;
  state.counters["extra_us_goal_at_most"] = 15;
}

// A 100 MiB installer sent from the page in 1 MiB chunks of base64 text: the shell through invoke and
// the update commands, the minimal program through a plain script message handler that decodes each
// chunk and appends it to a file. Rate in MiB per second of installer bytes; memory is the growth of
// the main process's peak resident size over its resident size just before the upload, in MiB.
void BM_UploadInstaller_MiB_per_s(benchmark::State& state) {
  if (!Environment::get().ready()) return state.SkipWithError("no display");
  constexpr int kChunks = 100;
  Samples rates, growth;
  for (auto _ : state) {
    bool ok = sample(3, rates, [&growth](Program p) -> std::optional<double> {
      Child child = spawn(command(p, 0, kChunks));
      auto idle = read_reported(child, "idle ");
      auto peak = idle ? read_reported(child, "peak ", 300000) : std::nullopt;
      auto rate = peak ? read_reported(child, "rate ") : std::nullopt;
      finish(child);
      if (!rate) return std::nullopt;
      growth[p].push_back((std::stod(*peak) - std::stod(*idle)) / 1024.0);
      return std::stod(*rate);
    });
    if (!ok) return state.SkipWithError("a program did not report its upload");
  }
  report(state, rates, 0.95, Better::More);
  // The peak's growth during the upload, goal at most three chunks (3 MiB).
  state.counters["shell_peak_growth_MiB"] = kevra::bench::median(growth.at(kShellProgram));
  state.counters["baseline_peak_growth_MiB"] = kevra::bench::median(growth.at(kBaselineProgram));
  state.counters["peak_growth_goal_at_most_MiB"] = 3;
}

BENCHMARK(BM_StartupToFirstLoad_ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreePssAfterLoad_MiB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvokeRoundTrips_per_s)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadInstaller_MiB_per_s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
