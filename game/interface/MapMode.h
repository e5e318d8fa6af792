#pragma once
// The tactical map of a battle. While the battle scene shows it in place of the 3D view, the
// player sees the map's overview image with the marks of the known units, the members' sensor
// ranges, their routes and the placed probes, selects squad members with the mouse (a click
// on a mark or a console portrait, or a dragged box) and gives them orders through the
// command menu and the pick modes. Every order is a message sent through the battle world,
// so it reaches the members' controllers like a scripted order (in single play only).
//
// Owned by the battle scene, which opens it once and then, in every frame the map is shown,
// calls SetInput, Update, Draw and DrawCursor. Owns the image pack "Data\MapMode.dat" and its
// six panels, which exist from construction (the world and the player controller reach the
// routes at any time) and get their images in Open.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/InputBlocks.h"
#include "engine/core/Vector3.h"
#include "game/interface/MapModeRoutes.h"  // the world and the player controller keep routes here

class CBattleWorld;
class CMapModeCommandMenu;
class CMapModeCursor;
class CMapModeSensorRanges;
class CMapModeShade;
class CMapModeUnitMarks;
class CPackFile;
class CPlayerController;
class CSprite;
class CSquad;
class CUnit;
class CY3DVisualContext;
class ConsoleSystem;
struct CMessage;

class MapMode {
public:
    enum PickMode : int32_t {
        kPickMembers = 0,
        kPickRoute = 1,
        kPickAttack = 2,
        kPickScan = 3,
        kPickEscort = 4,
        kPickProbe = 5,
    };
    enum DragState : int32_t { kDragNone = 0, kDragPressed = 1, kDragBox = 2 };
    static constexpr int32_t kSlots = 4;
    static constexpr float kMinZoom = 1.0f, kMaxZoom = 3.0f;
    static constexpr int32_t kImageSide = 1024;  // overview pixels; one spans 2 world units
    static constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;
    static constexpr int32_t kDragThresholdSq = 7;

    MapMode(CBattleWorld* world, ConsoleSystem* console);
    virtual ~MapMode();
    MapMode(const MapMode&) = delete;
    MapMode& operator=(const MapMode&) = delete;

    // Opens the pack, places the overview image for the layout (0-4; another index takes 1),
    // gives the panels their images and registers the members' sensors and the squad's probes.
    // Always true.
    bool Open(int32_t layout);
    // This frame's input blocks (copied; null leaves the block empty).
    void SetInput(const KeyboardBlock* keyboard, const MouseBlock* mouse);
    // The frame's step: cursor, zoom, command menu, scrolling, selection, the pick mode's step,
    // the marks and routes, the menu's opening and the sensor ranges. Always true.
    bool Update();
    // The overview, sensor ranges, routes, marks, the selection box while dragging and the menu.
    bool Draw();
    bool DrawCursor();

    // World point to screen pixel with the current scroll and zoom; false, with out untouched,
    // for a point whose pixel no 32-bit integer holds (not a number, or far past the map).
    bool WorldToScreen(float x, float z, int32_t out[2]) const;
    static bool WorldToScreen(const int32_t scroll[2], float zoom, float x, float z, int32_t out[2]);
    // The world point under a screen pixel (y = 0).
    void ScreenToMap(const int32_t point[2], CVector3* out) const;

    CY3DVisualContext* GetVisualContext() const { return m_visual; }
    CBattleWorld* GetWorld() const { return m_world; }
    ConsoleSystem* GetConsole() const { return m_console; }
    // Null before Open or when the pack is missing.
    CPackFile* GetImagePack() const { return m_pack.get(); }
    CMapModeRoutes* GetRoutes() const { return m_routes.get(); }
    CMapModeUnitMarks* GetUnitMarks() const { return m_marks.get(); }
    CMapModeSensorRanges* GetSensorRanges() const { return m_sensors.get(); }
    CMapModeCommandMenu* GetCommandMenu() const { return m_menu.get(); }
    CMapModeCursor* GetCursor() const { return m_cursor.get(); }
    CMapModeShade* GetShade() const { return m_shade.get(); }

    int32_t GetPickMode() const { return m_pickMode; }
    int32_t GetDragState() const { return m_dragState; }
    const std::array<int32_t, 4>& GetBox() const { return m_box; }
    float GetZoom() const { return m_zoom; }
    const int32_t* GetScroll() const { return m_scroll; }
    bool IsSelected(int32_t slot) const { return slot >= 0 && slot < kSlots && m_selected[size_t(slot)]; }
    const CVector3& GetPickPoint() const { return m_pickPoint; }

    // The player's squad and controller (null when there is none, as on a host without a
    // local player).
    CSquad* PlayerSquad() const;
    CPlayerController* PlayerController() const;
    // The unit of a member slot of the player's squad, or null.
    CUnit* MemberUnit(int32_t slot) const;

private:
    void SetPickMode(int32_t mode);
    void SetScroll(int32_t x, int32_t y);
    void ScrollBy(int32_t dx, int32_t dy);
    void ZoomBy(float delta);
    void UpdateSelection();
    void UpdateRoutePick();
    void UpdateAttackPick();
    void UpdateScanPick();
    void UpdateEscortPick();
    void UpdateProbePick();
    void UpdateSensorRows();
    void RegisterSensors();
    void KeyboardScroll();

    // The command menu's result turned into orders or a pick mode.
    void ActOnMenu(int32_t result);
    // The order to every selected member: code and parameter, and for a probe the point.
    void SendToSelected(int32_t code, int32_t param, const CVector3* point = nullptr);
    void Send(int32_t slot, const CMessage& message);
    void ToggleSelection(int32_t slot, CUnit* unit);
    void Select(int32_t slot, bool selected);
    bool AnySelected() const;

    bool LeftReleased() const { return m_mouse.changed[0] && !m_mouse.buttons[0]; }
    bool LeftPressed() const { return m_mouse.changed[0] && m_mouse.buttons[0]; }
    bool RightReleased() const { return m_mouse.changed[1] && !m_mouse.buttons[1]; }
    bool KeyDown(int key) const { return (m_keyboard.keys[key] & 0x80) != 0; }

    CY3DVisualContext* m_visual;
    CBattleWorld* m_world;
    ConsoleSystem* m_console;
    std::unique_ptr<CPackFile> m_pack;
    int32_t m_layout = 1;
    int32_t m_pickMode = kPickMembers;
    MouseBlock m_mouse{};
    KeyboardBlock m_keyboard{};
    int32_t m_dragState = kDragNone;
    int32_t m_anchor[2] = {0, 0};
    std::array<int32_t, 4> m_box{};
    std::unique_ptr<CMapModeCursor> m_cursor;
    std::unique_ptr<CMapModeShade> m_shade;
    std::unique_ptr<CMapModeUnitMarks> m_marks;
    std::unique_ptr<CMapModeRoutes> m_routes;
    std::unique_ptr<CMapModeSensorRanges> m_sensors;
    std::unique_ptr<CMapModeCommandMenu> m_menu;
    float m_zoom = 1.0f;
    int32_t m_scroll[2] = {0, 0};
    bool m_handled = false;
    std::array<bool, kSlots> m_selected{};
    CVector3 m_pickPoint;
    CSprite* m_overview = nullptr;  // the map's
    int32_t m_overviewIndex = -1;
};
