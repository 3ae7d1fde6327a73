// The cost of a send call to the frame loop, and the time from the call to a receiver, on a
// private JACK server at 256 frames a period (5.3 ms at 48 kHz).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "JackReceiver.h"
#include "JackServer.h"
#include "ofxMidiOut.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
  Rig() : server(), receiver(server.name()) {
    server.makeDefault();
    out = std::make_unique<ofxMidiOut>();
    out->openPort(0);
  }
  JackServer server;
  JackReceiver receiver;
  std::unique_ptr<ofxMidiOut> out;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// One call, timed up to the hand-off. Every 256 calls the queue is left to drain, untimed, so
// that the figure is the ordinary path and not the dropping path of a full queue.
void BM_SendCall(benchmark::State& state) {
  Rig rig;
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    rig.out->sendControlChange(1, 1, i & 0x7F);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    if (++i % 256 == 0) {
      rig.receiver.waitForEvents(256, std::chrono::seconds(2));
      rig.receiver.takeEvents();
    }
  }
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p95_us"] = percentile(micros, 0.95);
  std::printf("send call: median %.2f us, p95 %.2f us over %zu calls (target: median <= 5 us)\n",
              percentile(micros, 0.50), percentile(micros, 0.95), micros.size());
}
BENCHMARK(BM_SendCall)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

// 10,000 messages, one every half millisecond (faster than any drawing), each numbered by its
// two data bytes; latency from the call to the receiver's process cycle.
void BM_SendToReceiverLatency(benchmark::State& state) {
  constexpr int kMessages = 10000;
  for (auto _ : state) {
    Rig rig;
    std::vector<Clock::time_point> sentAt(kMessages);
    for (int i = 0; i < kMessages; ++i) {
      sentAt[i] = Clock::now();
      rig.out->sendControlChange(1, i >> 7, i & 0x7F);
      std::this_thread::sleep_until(sentAt[i] + std::chrono::microseconds(500));
    }
    rig.receiver.waitForEvents(kMessages, std::chrono::seconds(5));
    std::vector<double> micros;
    std::vector<bool> seen(kMessages, false);
    for (const ReceivedEvent& e : rig.receiver.events()) {
      const int number = (e.bytes[1] << 7) | e.bytes[2];
      if (number >= kMessages || seen[number]) continue;
      seen[number] = true;
      micros.push_back(std::chrono::duration<double, std::micro>(e.received - sentAt[number]).count());
    }
    const auto lost = static_cast<double>(kMessages - static_cast<int>(micros.size()));
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p95_us"] = percentile(micros, 0.95);
    state.counters["max_us"] = percentile(micros, 1.0);
    state.counters["lost"] = lost;
    std::printf("send to receiver at -p 256: p50 %.0f us, p95 %.0f us, max %.0f us; lost %.0f of %d (target 0)\n",
                percentile(micros, 0.50), percentile(micros, 0.95), percentile(micros, 1.0), lost, kMessages);
  }
}
BENCHMARK(BM_SendToReceiverLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
