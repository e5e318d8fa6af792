#pragma once
// The network game manager. Whatever the session layer learns on its own thread reaches the
// menus only as a call queued here: Update, on the application thread, runs the queued calls
// in arrival order against the menus attached at that moment. Detach drops the link, so no
// call reaches the menus afterwards.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class CNetMenuLink;

class CNetGame {
public:
    using MenuCall = std::function<void(CNetMenuLink&)>;
    static constexpr uint16_t kDefaultPort = 2309;
    // Calls waiting beyond this are refused: a stalled application thread cannot make the
    // queue grow without end.
    static constexpr size_t kQueueLimit = 4096;

    CNetGame() = default;
    virtual ~CNetGame();
    CNetGame(const CNetGame&) = delete;
    CNetGame& operator=(const CNetGame&) = delete;

    // 0 client only, 1 host only, 2 host with a local client.
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    uint16_t GetPort() const { return m_port; }
    // One network step: the queued menu calls run here.
    void Update(int32_t tick);
    void AttachMenu(CNetMenuLink* menus);
    void Detach();
    CNetMenuLink* GetMenuLink() const { return m_menus; }

    // Queues a call for the menus; any thread. False when the queue is full.
    bool PostToMenus(MenuCall call);
    size_t GetQueuedCount() const;

private:
    int32_t m_mode = 0;
    uint16_t m_port = kDefaultPort;
    CNetMenuLink* m_menus = nullptr;  // touched on the application thread only
    mutable std::recursive_mutex m_lock;
    std::deque<MenuCall> m_queue;
};
