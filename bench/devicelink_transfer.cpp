// Download and upload of a 10 MB configuration to the fake remote over
// loopback, beside a plain socket copy of the same bytes: the ratio of the
// protocol's rate to the plain copy's is what counts.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "devicelink/riv4100.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"

using namespace izav::test;

namespace {

constexpr size_t kSize = 10 * 1024 * 1024;

LinkTestEnv& Env() {
    static LinkTestEnv env;
    static bool once = [] {
        env.SetDword("ReceiveTimeoutMs", 10000);
        RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
        return true;
    }();
    (void)once;
    return env;
}

void BM_Download(benchmark::State& state) {
    auto& env = Env();
    RemoteScript script;
    script.keepData = false;
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    const auto file = env.Home().Root() / "bench.viz";
    WriteFileText(file, PatternBytes(kSize));
    for (auto _ : state)
        if (RIV4100_DownloadCF(file.c_str(), "", "bench.viz") != 1)
            state.SkipWithError(LinkLastError().c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Upload(benchmark::State& state) {
    auto& env = Env();
    RemoteScript script;
    script.uploadStream = RemoteScript::MakeUploadStream(PatternBytes(kSize), 1024);
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    const auto file = env.Home().Root() / "uploaded.viz";
    char name[RIV4100_NAME_SIZE];
    for (auto _ : state)
        if (RIV4100_UploadCF(file.c_str(), "", name) != 1)
            state.SkipWithError(LinkLastError().c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes through one loopback TCP connection, 64 KiB per send.
void BM_PlainSocketCopy(benchmark::State& state) {
    const std::string data = PatternBytes(kSize);
    const int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // A copy that failed to connect or send would be fast: the rate of a
    // floor that did not copy says nothing.
    if (lfd < 0 || ::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(lfd, 1) != 0 || ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        state.SkipWithError("no loopback socket");
        if (lfd >= 0)
            ::close(lfd);
        return;
    }
    for (auto _ : state) {
        std::thread sink([lfd] {
            const int fd = ::accept(lfd, nullptr, nullptr);
            char buf[65536];
            while (::recv(fd, buf, sizeof buf, 0) > 0) {
            }
            ::close(fd);
        });
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        size_t off = 0;
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            while (off < data.size()) {
                const ssize_t n = ::send(fd, data.data() + off,
                                         std::min<size_t>(65536, data.size() - off), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                off += static_cast<size_t>(n);
            }
        }
        if (fd >= 0)
            ::close(fd);
        if (off == 0)
            ::shutdown(lfd, SHUT_RDWR); // no connection: the sink's accept returns
        sink.join();
        if (off != data.size()) {
            state.SkipWithError("the plain copy did not send every byte");
            break;
        }
    }
    ::close(lfd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_PlainSocketCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
