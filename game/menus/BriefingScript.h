#pragma once
// One mission's briefing: the images it shows, the cells cut from them, and its pages of
// timed events, each event a list of actions (type a text line, scroll the map, move, change,
// show or hide a cell, start a music track, turn the page). The briefing screen builds it
// from the built-in briefing of the player's mission and plays it.
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

enum BriefActionType : int32_t {
    kBriefTextLine = 1,
    kBriefMapScroll = 2,
    kBriefMoveCell = 3,
    kBriefCellValues = 4,
    kBriefCellRect = 5,
    kBriefShowCell = 6,
    kBriefReserved7 = 7,
    kBriefPlayTrack = 8,
    kBriefReserved9 = 9,
    kBriefNextPage = 10,
};

struct BriefImage {
    char file[52];  // CP932 name inside Briefing.dat, terminated
    int32_t cellCount;
};

struct BriefCell {
    int32_t image;
    int32_t left, top, right, bottom;
};

struct BriefTextLine {
    char text[84];  // CP932, terminated
    int32_t framesPerChar;
};

struct BriefScroll {
    int32_t fromX, fromY, toX, toY;
    int32_t frames;
};

struct BriefMove {
    int32_t cell;
    int32_t fromX, fromY, toX, toY;
    int32_t frames;
    int32_t mode;  // 0 picture-area position, 1 map position
};

struct BriefCellValues {
    int32_t cell;
    int32_t from[3];
    int32_t to[3];
    int32_t frames;
};

struct BriefCellRect {
    int32_t cell;
    int32_t left, top, right, bottom;
};

struct BriefShow {
    int32_t cell;
    uint8_t visible;
};

struct BriefTrack {
    int32_t track;  // 1-based entry of the menu music
};

// The reserved types may carry a record of their own, which nothing reads.
struct BriefReserved {
    int32_t value;
};

using BriefData = std::variant<std::monostate, BriefTextLine, BriefScroll, BriefMove, BriefCellValues, BriefCellRect,
                               BriefShow, BriefTrack, BriefReserved>;

struct BriefAction {
    int32_t type = 0;
    BriefData data;  // empty for NextPage
};

struct BriefEvent {
    int32_t frame = 0;
    std::vector<BriefAction> actions;
};

struct BriefPage {
    std::vector<BriefEvent> events;
};

class CBriefingScript {
public:
    static constexpr int32_t kMissions = 11;
    // Cells lie on a grid of four rows filled column by column, 327 by 254 pixels on a
    // pitch of 328 by 255.
    static BriefCell GridCell(int32_t image, int32_t index);

    CBriefingScript() = default;
    virtual ~CBriefingScript() = default;
    CBriefingScript(const CBriefingScript&) = delete;
    CBriefingScript& operator=(const CBriefingScript&) = delete;

    void Clear();
    // Replaces the content with the built-in briefing of mission 0-10; false (and empty)
    // for any other number.
    bool BuildBriefing(int32_t mission);

    // Null outside the arrays; the pointers live until the next Clear or BuildBriefing.
    int32_t GetImageCount() const { return int32_t(m_images.size()); }
    const BriefImage* GetImage(int32_t i) const { return At(m_images, i); }
    int32_t GetCellCount() const { return int32_t(m_cells.size()); }
    const BriefCell* GetCell(int32_t i) const { return At(m_cells, i); }
    int32_t GetPageCount() const { return int32_t(m_pages.size()); }
    const BriefPage* GetPage(int32_t i) const { return At(m_pages, i); }
    const char* GetTitle() const { return m_title; }

    // For the builders.
    void SetTitle(const char* title);
    void AddImage(const BriefImage& image) { m_images.push_back(image); }
    void AddCell(const BriefCell& cell) { m_cells.push_back(cell); }
    void AddPage(BriefPage page) { m_pages.push_back(std::move(page)); }

private:
    template <class T>
    static const T* At(const std::vector<T>& items, int32_t i) {
        return i >= 0 && size_t(i) < items.size() ? &items[size_t(i)] : nullptr;
    }

    char m_title[132] = {};
    std::vector<BriefPage> m_pages;
    std::vector<BriefImage> m_images;
    std::vector<BriefCell> m_cells;
};
