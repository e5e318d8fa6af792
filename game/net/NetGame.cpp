#include "game/net/NetGame.h"

#include <utility>

CNetGame::~CNetGame() { Detach(); }

void CNetGame::Update(int32_t) {
    std::deque<MenuCall> calls;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        calls.swap(m_queue);
    }
    // A call may detach the menus (a screen change deletes them): the link is read anew each time.
    for (MenuCall& call : calls) {
        if (m_menus) call(*m_menus);
    }
}

void CNetGame::AttachMenu(CNetMenuLink* menus) { m_menus = menus; }

void CNetGame::Detach() {
    m_menus = nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_queue.clear();
}

bool CNetGame::PostToMenus(MenuCall call) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_queue.size() >= kQueueLimit) return false;
    m_queue.push_back(std::move(call));
    return true;
}

size_t CNetGame::GetQueuedCount() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_queue.size();
}
