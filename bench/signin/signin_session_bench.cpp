// The shared sign-in's costs in the real program, in the e2e sandbox (root: a namespace of its own,
// the fake service on 127.0.0.1:443, a real keyring on a private bus), both sides in the same run:
//   - start-up: program start to the main window's first request at the service, with a stored
//     record (refresh and ticket exchanges, one keyring read and one write, then the hand-off
//     address) against no record (the plain start address), runs interleaved; the median of the
//     paired differences with its interval, against the goal;
//   - watcher: CPU time of the program's own process per minute while idle, shared sign-in on
//     (watcher thread and focus handler) against off, both shells running side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kevra/build_config.h"
#include "shared-signin/src/net/record_store.h"
#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/signin_exchanges.h"
#include "shared-signin/src/net/signin_vault.h"
#include "src/signin/shared_session_start.h"
#include "tests/support/display/test_display.h"
#include "tests/support/e2e/sandbox.h"
#include "tests/support/e2e/signin_world.h"

namespace {

using namespace kevra::test;
using namespace kevra::test::e2e;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

const std::string kProgram = KEVRA_BINARY_DIR "/src/main/kevra-desktop-shell";
const char kRecord[] = R"({"v":1,"user_id":"user-1","refresh_token":"refresh-token-0001","updated_at":1})";

struct Environment {
  std::unique_ptr<TestDisplay> display;
  std::unique_ptr<SigninWorld> world;
  std::string error;

  static Environment& get() {
    static Environment env = [] {
      Environment e;
      auto display = TestDisplay::start({.session_bus = true, .screen = "1280x800x24", .window_manager = false});
      if (!display) return e.failed(display.error());
      e.display = std::move(display).value();
      auto world = SigninWorld::start();
      if (!world) return e.failed(world.error());
      e.world = std::move(world).value();
      return e;
    }();
    return env;
  }
  Environment failed(std::string why) {
    error = std::move(why);
    return std::move(*this);
  }
};

Json service_routes() {
  const Json html = {{"Content-Type", "text/html; charset=utf-8"}};
  return {{"routes",
           {route("POST", "/api/auth/refresh", 200,
                  R"({"token":"access-token-fresh","refreshToken":"refresh-token-0002"})"),
            route("POST", "/api/sso/ticket", 200, R"({"ticket":"ticket-0123456789abcdef"})"),
            route("GET", "/api/sso/session", 302, "", {{"Location", "/app/quorvellin?standalone=1&sv=1.0.0.13"}}),
            route("GET", "/app/quorvellin", 200, "<!doctype html><p>panel</p>", html)}}};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds of one start with a record and one without, interleaved so that the machine's load falls on
// both alike; 15 give a distribution-free interval of about 96 % for the median of their differences.
constexpr int kStartRounds = 15;
// What a stored record may add to the time until the main window's first request.
constexpr double kStartGoalMs = 20;

// The order statistics that bound the median of `v` with at least 95 % confidence (sign test); the
// whole range for fewer than six values.
std::pair<double, double> median_interval(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {0, 0};
  const std::size_t n = v.size();
  // Binomial(n, 1/2): the largest k with P(X < k) <= 2.5 %.
  std::size_t k = 0;
  double below = 0, term = std::pow(0.5, static_cast<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    if (below + term > 0.025) break;
    below += term;
    term = term * static_cast<double>(n - i) / static_cast<double>(i + 1);
    k = i + 1;
  }
  if (k == 0) return {v.front(), v.back()};
  return {v[k - 1], v[n - k]};
}

// Milliseconds from the program's start to the first GET the service saw, or a negative value.
double start_to_first_window_request(Environment& env, bool with_record, int run) {
  if (with_record) {
    if (!env.world->put_entry(kRecord)) return -1;
  } else if (!env.world->delete_entry()) {
    return -1;
  }
  auto service = FakeService::start(service_routes(), pki().value()->trusted);
  if (!service) return -1;
  const auto vault = env.world->new_vault("bench-start-" + std::to_string(run));
  const auto started = Clock::now();
  auto shell = ShellProcess::start(kProgram, env.display->display(),
                                   ShellOptions{.args = {}, .environment = env.world->shell_environment(vault)});
  if (!shell) return -1;
  while (Clock::now() - started < std::chrono::seconds(30)) {
    for (const auto& request : (*service)->requests()) {
      if (request.method == "GET") return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

void BM_StartupToFirstWindowRequest_ms(benchmark::State& state) {
  Environment& env = Environment::get();
  if (!env.error.empty()) return state.SkipWithError(env.error.c_str());
  std::vector<double> with, without, differences;
  for (auto _ : state) {
    (void)start_to_first_window_request(env, true, -1);  // warm the caches once, unmeasured
    for (int run = 0; run < kStartRounds; ++run) {
      const double w = start_to_first_window_request(env, true, 2 * run);
      const double n = start_to_first_window_request(env, false, 2 * run + 1);
      if (w < 0 || n < 0) return state.SkipWithError("a program made no window request");
      with.push_back(w);
      without.push_back(n);
      differences.push_back(w - n);
    }
  }
  const auto [low, high] = median_interval(differences);
  state.counters["with_record"] = median(with);
  state.counters["no_record"] = median(without);
  state.counters["difference"] = median(differences);
  state.counters["difference_low"] = low;
  state.counters["difference_high"] = high;
  state.counters["ratio"] = median(without) > 0 ? median(with) / median(without) : 0;
  state.counters["goal"] = kStartGoalMs;
  state.counters["rounds"] = kStartRounds;
}

// CPU time in nanoseconds that the process's threads have run (the scheduler's own accounting).
double process_cpu_ns(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double on_cpu = 0;
    if (in >> on_cpu) total += on_cpu;
  }
  return total;
}

void BM_IdleCpuPerMinute_ms(benchmark::State& state) {
  Environment& env = Environment::get();
  if (!env.error.empty()) return state.SkipWithError(env.error.c_str());
  if (!env.world->delete_entry()) return state.SkipWithError("cannot clear the keyring entry");
  auto service = FakeService::start(service_routes(), pki().value()->trusted);
  if (!service) return state.SkipWithError(service.error().c_str());
  double on_ms = 0, off_ms = 0;
  const double window_s = 30;
  for (auto _ : state) {
    auto on_env = env.world->shell_environment(env.world->new_vault("bench-cpu-on"));
    auto off_env = env.world->shell_environment(env.world->new_vault("bench-cpu-off"));
    off_env.push_back("KEVRA_SHARED_SIGNIN=0");
    auto on = ShellProcess::start(kProgram, env.display->display(), ShellOptions{.args = {}, .environment = on_env});
    auto off = ShellProcess::start(kProgram, env.display->display(), ShellOptions{.args = {}, .environment = off_env});
    if (!on || !off) return state.SkipWithError("a program did not start");
    // Both pages loaded and settled.
    if (!wait_until(30, [&] { return (*service)->requests_to("GET", "/app/quorvellin").size() >= 2; })) {
      return state.SkipWithError("the pages did not load");
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double on_start = process_cpu_ns((*on)->pid()), off_start = process_cpu_ns((*off)->pid());
    std::this_thread::sleep_for(std::chrono::duration<double>(window_s));
    on_ms = (process_cpu_ns((*on)->pid()) - on_start) / 1e6 * (60 / window_s);
    off_ms = (process_cpu_ns((*off)->pid()) - off_start) / 1e6 * (60 / window_s);
  }
  state.counters["watcher_on"] = on_ms;
  state.counters["watcher_off"] = off_ms;
  state.counters["difference"] = on_ms - off_ms;
}

// Where the start-up time goes: the same steps in this process, each timed on its own.
void BM_HandOffSteps_ms(benchmark::State& state) {
  Environment& env = Environment::get();
  if (!env.error.empty()) return state.SkipWithError(env.error.c_str());
  auto service = FakeService::start(service_routes(), pki().value()->trusted);
  if (!service) return state.SkipWithError(service.error().c_str());
  env.world->keyring().export_to_this_process();
  const auto vault_dir = env.world->new_vault("bench-steps");
  ::setenv("KEVRA_SIGNIN_DIR", vault_dir.c_str(), 1);
  ::unsetenv("KEVRA_SHARED_SIGNIN");
  using namespace kevra::shared_signin;
  std::vector<double> vault_ms, load_ms, refresh_ms, store_ms, mint_ms, whole_ms, none_ms;
  const auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  for (auto _ : state) {
    for (int run = 0; run < 10; ++run) {
      auto t = Clock::now();
      const SigninVault vault = make_signin_vault(vault_dir);
      vault_ms.push_back(ms_since(t));
      if (!store_record(vault, kRecord)) return state.SkipWithError("cannot store");
      t = Clock::now();
      auto record = load_record(vault);
      load_ms.push_back(ms_since(t));
      if (!record || !*record) return state.SkipWithError("cannot load");
      t = Clock::now();
      auto tokens = refresh_tokens(*vault.client, (*record)->refresh_token);
      refresh_ms.push_back(ms_since(t));
      if (!tokens) return state.SkipWithError("no refresh");
      t = Clock::now();
      (void)store_record(vault, shared_record_to_json(*SharedRecord::create("user-1", tokens->refresh_token)));
      store_ms.push_back(ms_since(t));
      t = Clock::now();
      (void)mint_ticket(*vault.client, tokens->token);
      mint_ms.push_back(ms_since(t));

      if (!env.world->put_entry(kRecord)) return state.SkipWithError("cannot store");
      t = Clock::now();
      (void)kevra::signin::shared_session_start(kevra::build_config::DEFAULT_START_ADDRESS);
      whole_ms.push_back(ms_since(t));
      if (!env.world->delete_entry()) return state.SkipWithError("cannot delete");
      t = Clock::now();
      (void)kevra::signin::shared_session_start(kevra::build_config::DEFAULT_START_ADDRESS);
      none_ms.push_back(ms_since(t));
    }
  }
  state.counters["vault"] = median(vault_ms);
  state.counters["load"] = median(load_ms);
  state.counters["refresh"] = median(refresh_ms);
  state.counters["store"] = median(store_ms);
  state.counters["mint"] = median(mint_ms);
  state.counters["start_with_record"] = median(whole_ms);
  state.counters["start_no_record"] = median(none_ms);
}

BENCHMARK(BM_HandOffSteps_ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstWindowRequest_ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpuPerMinute_ms)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The namespaces want a process with a single thread: before anything else starts one.
  if (auto entered = enter_sandbox(); !entered) {
    std::fprintf(stderr, "sandbox: %s (needs root)\n", entered.error().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
