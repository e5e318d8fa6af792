#pragma once
// A map's object catalogue "マップオブジェクトリスト.txt" (text only) in the map's MapObject
// folder: free objects, trees, buildings and bridges, each item a name and a model file.
#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"

#include <cstdint>

class CMapObjectListItem : public CRefObject {
public:
    // Reads item number index + 1 at the cursor; false (logged) on the first field that fails,
    // leaving the fields read so far.
    bool Load(const char** cursor, int index);

    const char* GetName() const { return m_name; }
    const char* GetFileName() const { return m_fileName; }

private:
    char m_name[256] = {};
    char m_fileName[260] = {};  // relative to the map's MapObject folder
};

class CMapObjectList {
public:
    static constexpr int kCategories = 4;  // free objects, trees, buildings, bridges
    static constexpr const char* kHeaders[kCategories] = {"＜フリーオブジェクト＞", "＜木オブジェクト＞",
                                                         "＜建物オブジェクト＞", "＜橋オブジェクト＞"};

    CMapObjectList() = default;
    CMapObjectList(const CMapObjectList&) = delete;
    CMapObjectList& operator=(const CMapObjectList&) = delete;
    virtual ~CMapObjectList();

    // Reads the text at the game path. A malformed item still takes its place (empty or partly
    // read) so that later items keep their positions.
    bool LoadMapObjectList(const char* path);
    void Clear();

    CMapObjectListItem* GetHead(int category) const;
    // Null when the index is negative or not below the category's item count.
    CMapObjectListItem* GetAt(int category, int index) const;
    int32_t GetCount(int category) const;

private:
    bool ReadCategories(const char* text, const char* pathForLog);

    CRefList m_lists[kCategories];
    int32_t m_counts[kCategories] = {};
};
