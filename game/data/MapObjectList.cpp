#include "game/data/MapObjectList.h"

#include "engine/core/DebugLog.h"
#include "engine/core/Tokenizer.h"
#include "game/data/ListFile.h"
#include "game/data/ListTextReader.h"
#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr ListNames kNames{"マップオブジェクトリスト", "CMapObjectList"};

// The fewest bytes an item takes in the text: "(n)", the name tag, the line end that ends the
// (empty) name, and the file tag.
constexpr size_t kLeastItemBytes = 30;
// Far more items than a map's catalogue holds in a category. Items the text lacks are kept
// empty; up to this count they cost little, beyond it only as many as the rest of the text
// could hold are made.
constexpr int kCountAlwaysTaken = 1024;

template <size_t N>
void CopyToken(const char** cursor, char (&field)[N]) {
    const std::string token = ReadToken(cursor);
    const std::string_view kept = platform::CutAtCharBoundary(token, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, kept.data(), kept.size());
}

int ItemsToMake(int count, const char* rest) {
    if (count <= kCountAlwaysTaken) {
        return count;
    }
    const size_t held = std::strlen(rest) / kLeastItemBytes;
    return held < static_cast<size_t>(count) ? std::max(kCountAlwaysTaken, static_cast<int>(held)) : count;
}

bool InCategories(int category) {
    return category >= 0 && category < CMapObjectList::kCategories;
}

}  // namespace

bool CMapObjectListItem::Load(const char** cursor, int index) {
    int number = 0;
    if (ReadParenInt(cursor, &number) != 0) {
        DebugPrint("CMapObjectListItem::Load 登録番号検出エラー");
        return false;
    }
    if (number != index + 1) {
        DebugPrint("CMapObjectListItem::Load 登録番号エラー");
        return false;
    }
    if (SkipKeyword(cursor, ListKeyword("名称       : ")) != 0) {
        DebugPrint("CMapObjectListItem::Load 名称タグ ロードエラー(%d)", number);
        return false;
    }
    CopyToken(cursor, m_name);
    if (SkipKeyword(cursor, ListKeyword("ファイル名 : ")) != 0) {
        DebugPrint("CMapObjectListItem::Load ファイル名タグ ロードエラー(%d)", number);
        return false;
    }
    CopyToken(cursor, m_fileName);
    return true;
}

CMapObjectList::~CMapObjectList() {
    Clear();
}

void CMapObjectList::Clear() {
    for (int c = 0; c < kCategories; ++c) {
        m_lists[c].ReleaseAllAndUnlink();
        m_counts[c] = 0;
    }
}

bool CMapObjectList::LoadMapObjectList(const char* path) {
    std::string text;
    if (!ReadListFile(kNames, "LoadMapObjectList", path, ListFileKind::Text, text)) {
        return false;
    }
    if (!ReadCategories(text.c_str(), PathForLog(path).c_str())) {
        return false;
    }
    LogListLoaded(kNames);
    return true;
}

// A count above kCountAlwaysTaken makes no more items than the rest of the text could hold;
// reading goes on with the next category. A second load replaces the items of the first.
bool CMapObjectList::ReadCategories(const char* text, const char* pathForLog) {
    Clear();
    const char* cursor = text;
    for (int c = 0; c < kCategories; ++c) {
        DebugPrint("  %s リスト ロード", kHeaders[c]);
        if (SkipKeyword(&cursor, ListKeyword(kHeaders[c])) != 0) {
            continue;
        }
        if (SkipKeyword(&cursor, ListKeyword("総数 : ")) != 0) {
            DebugPrint("CMapObjectList::LoadMapObjectList 総数タグ ロードエラー(%s)(%d)", pathForLog, c);
            return false;
        }
        int count = 0;
        if (ReadInt(&cursor, &count) != 0) {
            DebugPrint("CMapObjectList::LoadMapObjectList 総数 ロードエラー(%s)(%d)", pathForLog, c);
            return false;
        }
        m_counts[c] = count;
        const int made = ItemsToMake(count, cursor);
        for (int i = 0; i < made; ++i) {
            CMapObjectListItem* item = new CMapObjectListItem;
            item->Load(&cursor, i);
            m_lists[c].AddTail(item);
        }
    }
    return true;
}

CMapObjectListItem* CMapObjectList::GetHead(int category) const {
    return InCategories(category) ? static_cast<CMapObjectListItem*>(m_lists[category].GetHead()) : nullptr;
}

CMapObjectListItem* CMapObjectList::GetAt(int category, int index) const {
    return InCategories(category) ? static_cast<CMapObjectListItem*>(m_lists[category].GetAt(index)) : nullptr;
}

int32_t CMapObjectList::GetCount(int category) const {
    return InCategories(category) ? m_lists[category].GetCount() : 0;
}
