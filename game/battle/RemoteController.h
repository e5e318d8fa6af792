#pragma once
// The controller of another player's unit in a network battle. The network layer queues
// that player's ActionStates (one writer at a time); the battle consumes one per frame on
// the application thread. A ring of 128: when 128 states wait, the ring looks empty again
// and they are lost to the following pushes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "game/battle/UnitController.h"
#include "game/shell/InputRecorder.h"

class CRemoteController : public CUnitController {
public:
    static constexpr int32_t kRingSize = 128;

    explicit CRemoteController(CBattleWorld* world);

    // Applies one queued state to the unit; false (and nothing applied) when none waits.
    // Without a unit nothing is consumed and the result is true.
    bool Update() override;
    bool HandleOrder(const CMessage&) override { return true; }

    // Queues a state; callable from a network thread.
    bool PushInput(const ActionState& state);

    // The network layer's number for the player this controller stands for.
    void SetPlayer(int32_t player) { Player = player; }
    int32_t GetPlayer() const { return Player; }

private:
    int32_t Player = 0;
    std::atomic<int32_t> ReadIndex{0};
    std::atomic<int32_t> WriteIndex{0};
    std::unique_ptr<ActionState[]> Ring;
    std::mutex m_writers;  // keeps writers one at a time whoever calls
};
