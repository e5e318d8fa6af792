// A session's password: the cost of one guess to whoever overheard a join (the key drawn from
// the guess, then the proof for the challenge heard), and a whole join with the password over
// UDP on 127.0.0.1 (ticket, connection, challenge and proof, welcome), as a joiner waits for it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/net/EnetTransport.h"
#include "platform/net/PasswordProof.h"

namespace {

using namespace platform::net;

const Guid kBenchApp = {{0x42, 0x50}};

void BM_PasswordGuess(benchmark::State& state) {
    const Guid instance = NewGuid();
    const Challenge heard = NewChallenge().value_or(Challenge{});
    int64_t guess = 0;
    for (auto _ : state) {
        const std::optional<PasswordKey> key = MakePasswordKey(instance, "guess" + std::to_string(guess++));
        if (!key) {
            state.SkipWithError("no hashing");
            return;
        }
        benchmark::DoNotOptimize(ProvePassword(*key, heard, kBenchApp, instance));
    }
}
BENCHMARK(BM_PasswordGuess)->Unit(benchmark::kMillisecond);

void BM_JoinWithPassword(benchmark::State& state) {
    EnetOptions options;
    options.bindAddress = "127.0.0.1";
    EnetTransport host(options);
    HostOptions settings;
    settings.application = kBenchApp;
    settings.port = 0;
    settings.maxPlayers = 4;
    settings.hasPassword = true;
    settings.password = "heather";
    PlayerId hostId = 0;
    if (!host.Host(settings, hostId)) {
        state.SkipWithError("no host");
        return;
    }
    SessionFound found;
    {
        EnetTransport searcher(options);
        searcher.Search(kBenchApp, "127.0.0.1", host.GetPort());
        NetEvent event;
        for (int i = 0; i < 1000 && found.port == 0; ++i) {
            while (searcher.Poll(event)) found = event.session;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    for (auto _ : state) {
        EnetTransport client(options);
        JoinAnswer answer;
        if (client.Join({kBenchApp, found.instance, found.address, found.port, "bench", "heather"}, answer) != JoinResult::Joined) {
            state.SkipWithError("no join");
            return;
        }
        state.PauseTiming();
        client.Close();
        NetEvent event;
        while (host.Poll(event)) {
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JoinWithPassword)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
