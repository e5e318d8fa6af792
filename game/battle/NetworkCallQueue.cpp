/*
 * Holds the lock only to append or to swap the batch out, so a running call may post without
 * deadlock.
 */
#include "game/battle/NetworkCallQueue.h"

void NetworkCallQueue::Post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
}

void NetworkCallQueue::Drain() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.swap(m_calls);
    }
    for (auto& call : calls) {
        call();
    }
}
