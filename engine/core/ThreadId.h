#pragma once
// Small per-thread ids of our own: 1, 2, 3, ... in the order threads first ask, never reused.
// 0xFFFFFFFF (kNoThreadId) never names a thread.
#include <cstdint>

constexpr uint32_t kNoThreadId = 0xFFFFFFFFu;

// The calling thread's id; stable for the thread's lifetime.
uint32_t GetCurrentThreadId();

// Reserves an id for a thread about to be created, so the creator knows it in advance.
uint32_t ReserveThreadId();

// Gives the calling thread the reserved id. Must be the new thread's first step, before
// anything asks for its id.
void AdoptThreadId(uint32_t id);
