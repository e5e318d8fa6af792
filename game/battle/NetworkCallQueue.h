#pragma once
// Calls that arrive on network threads, kept in arrival order until the application thread
// applies them at the start of the next battle step.
#include <functional>
#include <mutex>
#include <vector>

class NetworkCallQueue {
public:
    void Post(std::function<void()> call);
    // Runs the queued calls in arrival order on the calling thread; calls posted meanwhile
    // wait for the next drain.
    void Drain();

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_calls;
};
