#pragma once
// Turns entries of the music list (Data\BGM\ＢＧＭリスト.dat) into music handles over streams
// of the sound context's manager. The manager is the list of the handles it made and releases
// them all when it goes.
#include "engine/core/RefList.h"
#include "game/shell/Bgm.h"

#include <cstdint>
#include <memory>
#include <string>

class CBgmData;
class CY3DSoundContext;

// A place in the music list: section (0 menus, 1 missions), index (below 0: no music), and the
// loop count handed to the stream (-1 endless, 0 once).
struct BgmKey {
    int32_t section;
    int32_t index;
    int32_t loop;
};

class BgmMgr : public CRefList {
public:
    BgmMgr(CY3DSoundContext* context, const char* folder);
    ~BgmMgr();

    // Null for a negative index, a place the list does not have or one marked "なし".
    CBgm* CreateBgm(const BgmKey& key);
    // Music on or off for the whole sound manager; off stops every stream.
    void SetEnable(bool enable);

private:
    CY3DSoundContext* m_context;
    std::string m_folder;  // the program folder followed by "\Data\BGM\"
    std::unique_ptr<CBgmData> m_list;
};
