#pragma once
// What the network screens ask of the network game manager: open the session object, choose
// a role, host, search, join, the lobby's requests and chat. The front end hands the screens
// one of these; the default forwards to the program's network game manager, and tests give
// their own.
#include <cstdint>

class CNetGame;
class CNetMenuLink;
struct HostListEntry;
struct HostSettings;
struct UnitKey;
struct WeaponKey;

class CNetSessionPort {
public:
    enum Role : int32_t { kClient = 0, kHostOnly = 1, kHostAndPlayer = 2 };

    virtual ~CNetSessionPort() = default;
    virtual bool OpenSession() = 0;
    virtual bool AttachMenu(CNetMenuLink* menus) = 0;
    virtual bool SetRole(int32_t role) = 0;
    virtual int32_t GetMode() const = 0;
    virtual bool HostSession(const HostSettings* settings) = 0;
    virtual bool CloseSession() = 0;
    virtual bool StartMission() = 0;
    // Null: the local network.
    virtual bool EnumSessions(const char* hostName) = 0;
    // The sessions found, -1 when this program is no client.
    virtual int32_t GetSessionCount() const = 0;
    virtual const HostListEntry* GetSession(int32_t index) const = 0;
    virtual bool JoinSession(int32_t index, const char* playerName) = 0;
    virtual bool JoinSquad(int32_t squad, int32_t slot) = 0;
    virtual bool LeaveSquad(int32_t squad, int32_t slot) = 0;
    virtual bool SetReady(uint8_t ready) = 0;
    virtual bool SetMemberMode(int32_t status) = 0;
    // The player's own squad member: its machine and its eleven weapon slots.
    virtual bool SendEquipment(const UnitKey* machine, const WeaponKey* equipment) = 0;
    virtual bool SendChat(int32_t mode, int32_t group, const char* text) = 0;
};

// The port over the program's network game manager (none: every request fails).
class CNetGamePort : public CNetSessionPort {
public:
    explicit CNetGamePort(CNetGame* net) : m_net(net) {}

    bool OpenSession() override;
    bool AttachMenu(CNetMenuLink* menus) override;
    bool SetRole(int32_t role) override;
    int32_t GetMode() const override;
    bool HostSession(const HostSettings* settings) override;
    bool CloseSession() override;
    bool StartMission() override;
    bool EnumSessions(const char* hostName) override;
    int32_t GetSessionCount() const override;
    const HostListEntry* GetSession(int32_t index) const override;
    bool JoinSession(int32_t index, const char* playerName) override;
    bool JoinSquad(int32_t squad, int32_t slot) override;
    bool LeaveSquad(int32_t squad, int32_t slot) override;
    bool SetReady(uint8_t ready) override;
    bool SetMemberMode(int32_t status) override;
    bool SendEquipment(const UnitKey* machine, const WeaponKey* equipment) override;
    bool SendChat(int32_t mode, int32_t group, const char* text) override;

private:
    CNetGame* m_net;
};
