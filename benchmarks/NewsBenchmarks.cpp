// Time for the news download to let go of its owner: destroying the download thread
// while its request waits on a server that accepted the connection and never answers.
// A host destroys plug-ins on its message thread, so this is time the host is frozen.

#include "news/NewsfeedThread.h"
#include "support/LocalHttpServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

static void BM_NewsThreadDestroyedDuringHungRequest (benchmark::State& state)
{
    tessaline::test::LocalHttpServer server;
    tessaline::test::LocalHttpServer::Answer never;
    never.neverAnswer = true;
    server.setAnswer ("/v1/newsfeed", never);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto thread = std::make_unique<Zem_NewsfeedThread>();
        thread->setRequest ({ server.getAddress(), "v1/newsfeed", "tessaline:newsfeed" }, "tessaline");
        const auto before = server.getRequests().size();
        thread->startThread();
        while (server.getRequests().size() == before)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        std::this_thread::sleep_for (std::chrono::milliseconds (20)); // into the wait
        state.ResumeTiming();

        thread.reset();
    }
}
BENCHMARK (BM_NewsThreadDestroyedDuringHungRequest)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();

BENCHMARK_MAIN();
