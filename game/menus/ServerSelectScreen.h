#pragma once
// The server select screen (screen 14): searches for sessions on the local network or at a
// typed IPv4 address (at once, on "更新" and every 600 active frames), lists each session
// found with its players, game mode and mission, and joins the chosen one with the current
// profile's name. Any row can be chosen; the rows are rebuilt when the number of sessions
// found changes or other sessions stand in the listed places, and the chosen session stays
// chosen.
#include <cstdint>
#include <string>
#include <vector>

#include "game/menus/LobbyEvents.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/NetScreenParts.h"
#include "game/shell/EditBox.h"
#include "platform/net/Transport.h"

class CServerSelectScreen : public CMenuScreen, public CSessionListEvents {
public:
    enum Panel : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
    static constexpr int32_t kFadeFrames = 20;
    static constexpr int32_t kPanelFrames = 10;
    static constexpr int32_t kSearchFrames = 600;
    static constexpr int32_t kAddressParts = 4;

    explicit CServerSelectScreen(CMenuFrontEnd* owner);
    ~CServerSelectScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    void RefreshSessions() override;
    void Enumerate();
    void SetAddressPanel(int32_t state);

    // The text a row shows, column by column (name, players, ping, mode, mission).
    static std::vector<std::string> RowTexts(const struct HostListEntry& entry);
    // "" for the local network, else the four parts as "%d.%d.%d.%d".
    std::string GetSearchAddress() const;
    int32_t GetPanelState() const { return m_panelState; }
    CListBox& GetList() { return m_list.List(); }
    // The texts row r was built with, column by column; empty past the rows.
    std::vector<std::string> GetRowTexts(int32_t row) const {
        return row >= 0 && size_t(row) < m_listed.size() ? m_listed[size_t(row)] : std::vector<std::string>{};
    }
    CEditBox& GetAddressBox(int32_t part) { return m_boxes[part].box; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    struct AddressBox {
        CEditBox box;
        CTextLabel text;
    };
    void CreateAddressPanel();
    void StepPanel(const MouseBlock* mouse);
    void Join();
    void Fade(int32_t n, bool in);

    netmenu::CScreenFrame m_frame;
    CSpriteButton m_back, m_address, m_refresh, m_join;
    CTextLabel m_backLabel, m_addressLabel, m_refreshLabel, m_joinLabel;
    netmenu::CRowList m_list;
    AddressBox m_boxes[kAddressParts];
    CTextLabel m_addressCaption;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
    // What the rows were last built from, and the session chosen among them.
    std::vector<std::vector<std::string>> m_listed;
    std::vector<platform::net::Guid> m_listedIds;
    int32_t m_listedCount = 0;
    int32_t m_parts[kAddressParts] = {};
    int32_t m_panelState = kOpen;
    int32_t m_panelCounter = 0;
    int32_t m_searchCounter = 0;
};
