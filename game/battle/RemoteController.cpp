/*
 * Passes input states from the network side to the battle through a ring: PushInput writes and
 * publishes, Update takes one and gives the unit its control block.
 */
#include "game/battle/RemoteController.h"

#include "game/battle/ControlBlock.h"
#include "game/units/Unit.h"

CRemoteController::CRemoteController(CBattleWorld* world)
    : CUnitController(world), Ring(new ActionState[kRingSize]{}) {}

bool CRemoteController::PushInput(const ActionState& state) {
    std::lock_guard<std::mutex> lock(m_writers);
    const int32_t write = WriteIndex.load(std::memory_order_relaxed);
    Ring[write] = state;
    // Released after the copy, so Update's acquire sees a complete state.
    WriteIndex.store((write + 1) % kRingSize, std::memory_order_release);
    return true;
}

bool CRemoteController::Update() {
    if (!Unit) {
        return true;
    }
    const int32_t read = ReadIndex.load(std::memory_order_relaxed);
    if (read == WriteIndex.load(std::memory_order_acquire)) {
        return false;
    }
    // Copied before ReadIndex moves on.
    const ActionState state = Ring[read];
    ReadIndex.store((read + 1) % kRingSize, std::memory_order_release);
    const ControlBlock block = ControlFromActions(state, Unit);
    Unit->SetControl(&block);
    return true;
}
