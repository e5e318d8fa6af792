/*
 * Turns numeric result codes into Japanese log texts in CP932. Two constant UTF-8 lists are each
 * loaded into a TextTable on first use, which converts the texts once and then answers lookups
 * from a map. The session and voice lookups share that class but not their tables, so one code can
 * read differently in each. Join results borrow the session table through fixed codes, apart from
 * success, which has a text of its own. Pointers that come from the tables belong to them and last
 * until the program's statics are destroyed, so a caller must not free them.
 */
#include "game/net/ResultTexts.h"

#include <map>
#include <string>

#include "platform/encoding/Encoding.h"

namespace {

// One row of a list. The code is unsigned because values with the top bit set, such as 0x80004005,
// would be a narrowing error in these braces if the field were int32_t.
struct CodeText {
    uint32_t code;
    const char* text;  // UTF-8
};

// The answer for a miss. Each table converts a copy of its own, so a miss needs no conversion at
// lookup time.
constexpr const char* kUndefined = "定義されていないエラーです。";

// General codes with their session-layer wording.
constexpr CodeText kSessionTexts[] = {
    {0x0015800E, "処理は実行中です。"},
    {0x80004001, "この機能は実装されていません。"},
    {0x80004002, "要求されたインターフェースはサポートされていません。"},
    {0x80004003, "無効なポインタが渡されました。"},
    {0x80004005, "処理に失敗しました。"},
    {0x8007000E, "メモリが足りません。"},
    {0x80070057, "無効な引数が渡されました。"},
    {0x80158030, "処理が中止されました。"},
    {0x80158040, "アドレスの処理に失敗しました。"},
    {0x80158050, "既にクローズ処理中です。"},
    {0x80158060, "既に接続されています。"},
    {0x80158070, "既に切断処理中です。"},
    {0x80158080, "既に初期化されています。"},
    {0x80158100, "バッファが小さすぎます。"},
    {0x80158110, "この処理はキャンセルできません。"},
    {0x80158120, "グループを作成できません。"},
    {0x80158130, "プレイヤーを作成できません。"},
    {0x80158140, "アプリケーションを起動できません。"},
    {0x80158150, "接続処理中です。"},
    {0x80158160, "接続が失われました。"},
    {0x80158175, "データが大きすぎます。"},
    {0x80158180, "指定されたものは存在しません。"},
    {0x80158210, "列挙の問い合わせが大きすぎます。"},
    {0x80158220, "列挙の応答が大きすぎます。"},
    {0x80158230, "例外が発生しました。"},
    {0x80158240, "グループが空ではありません。"},
    {0x80158260, "ホストが接続を拒否しました。"},
    {0x80158270, "ホストがセッションを終了しました。"},
    {0x80158280, "アドレスが不完全です。"},
    {0x80158290, "アドレスの形式が正しくありません。"},
    {0x80158300, "アプリケーションが正しくありません。"},
    {0x80158310, "コマンドが正しくありません。"},
    {0x80158320, "デバイスのアドレスが正しくありません。"},
    {0x80158340, "フラグが正しくありません。"},
    {0x80158350, "グループが正しくありません。"},
    {0x80158360, "ハンドルが正しくありません。"},
    {0x80158370, "ホストのアドレスが正しくありません。"},
    {0x80158380, "セッションのインスタンスが正しくありません。"},
    {0x80158390, "インターフェースが正しくありません。"},
    {0x80158400, "オブジェクトが正しくありません。"},
    {0x80158410, "パスワードが正しくありません。"},
    {0x80158420, "プレイヤーが正しくありません。"},
    {0x80158430, "優先度が正しくありません。"},
    {0x80158440, "文字列が正しくありません。"},
    {0x80158450, "URLが正しくありません。"},
    {0x80158460, "バージョンが正しくありません。"},
    {0x80158470, "必要な機能がありません。"},
    {0x80158480, "接続されていません。"},
    {0x80158490, "ホストのプレイヤーがいません。"},
    {0x80158510, "応答がありません。"},
    {0x80158520, "この処理は許可されていません。"},
    {0x80158530, "ホストではありません。"},
    {0x80158570, "プレイヤーとの接続が失われました。"},
    {0x80158590, "プレイヤーに到達できません。"},
    {0x80158610, "セッションが満員です。"},
    {0x80158630, "タイムアウトしました。"},
    {0x80158640, "初期化されていません。"},
    {0x80158650, "ユーザーによってキャンセルされました。"},
};

// General codes with the voice layer's wording.
constexpr CodeText kVoiceTexts[] = {
    {0x00150005, "全二重で動作します。"},
    {0x0015000A, "半二重で動作します。"},
    {0x00150010, "処理は保留されています。"},
    {0x80004001, "ボイスのこの機能は実装されていません。"},
    {0x80004002, "ボイスのインターフェースはサポートされていません。"},
    {0x80004003, "ボイスに無効なポインタが渡されました。"},
    {0x80004005, "処理に失敗しました。"},
    {0x8007000E, "メモリが足りません。"},
    {0x80070057, "無効な引数が渡されました。"},
    {0x8015001E, "バッファが小さすぎます。"},
    {0x8015004A, "例外が発生しました。"},
    {0x80150078, "フラグが正しくありません。"},
    {0x80150082, "オブジェクトが正しくありません。"},
    {0x80150087, "プレイヤーが正しくありません。"},
    {0x80150091, "グループが正しくありません。"},
    {0x80150096, "ハンドルが正しくありません。"},
    {0x8015012C, "ボイスセッションが失われました。"},
    {0x8015012E, "ボイスセッションがありません。"},
    {0x80150168, "ボイスの接続が失われました。"},
    {0x80150169, "ボイスが初期化されていません。"},
    {0x8015016A, "ボイスは既に接続されています。"},
    {0x8015016B, "ボイスは接続されていません。"},
    {0x8015016E, "ボイスの接続を中止しています。"},
    {0x8015016F, "この処理は許可されていません。"},
    {0x80150170, "送信先が正しくありません。"},
    {0x80150171, "トランスポートがホストではありません。"},
    {0x80150172, "この圧縮形式はサポートされていません。"},
    {0x80150173, "既に処理が保留されています。"},
    {0x80150174, "サウンドの初期化に失敗しました。"},
    {0x80150175, "タイムアウトしました。"},
    {0x80150176, "ボイスの接続が中止されました。"},
    {0x80150177, "3Dサウンドが使えません。"},
    {0x80150178, "既にバッファが設定されています。"},
    {0x80150179, "バッファが設定されていません。"},
    {0x8015017A, "既にホストになっています。"},
    {0x8015017B, "ホストになっていません。"},
    {0x8015017C, "デバイスが正しくありません。"},
    {0x8015017D, "録音システムでエラーが発生しました。"},
    {0x8015017E, "再生システムでエラーが発生しました。"},
    {0x8015017F, "送信でエラーが発生しました。"},
    {0x80150180, "ユーザーによってキャンセルされました。"},
    {0x80150183, "オーディオの設定を行ってください。"},
    {0x80150184, "バージョンに互換性がありません。"},
    {0x80150187, "既に初期化されています。"},
    {0x80150188, "ポインタが正しくありません。"},
    {0x80150189, "トランスポートがありません。"},
    {0x8015018A, "コールバックがありません。"},
    {0x8015018B, "トランスポートが初期化されていません。"},
    {0x8015018C, "トランスポートのセッションがありません。"},
};

// Owns the converted copies of one list. Nothing changes after the constructor, so the pointers
// from Find hold as long as the table does, and lookups from several threads need no lock.
class TextTable {
public:
    // Takes the array by reference so that N is deduced and the loop covers the whole list, with
    // no separate count or end marker to keep in step when rows are added.
    template <size_t N>
    explicit TextTable(const CodeText (&entries)[N]) : m_undefined(platform::Utf8ToCp932(kUndefined)) {
        // Assignment overwrites: if a list held a code twice, the later row would win.
        for (const CodeText& entry : entries) m_texts[entry.code] = platform::Utf8ToCp932(entry.text);
    }
    // Gives a text for any code, never null. The cast keeps the bits and only changes the sign, so
    // -2147467259 is looked up as 0x80004005.
    const char* Find(int32_t code) const {
        const auto found = m_texts.find(static_cast<uint32_t>(code));
        return found == m_texts.end() ? m_undefined.c_str() : found->second.c_str();
    }

private:
    std::map<uint32_t, std::string> m_texts;
    std::string m_undefined;
};

}  // namespace

const char* DXPLAY_ErrorText(int32_t code) {
    // Built on the first call rather than at program start, and only once even if several threads
    // arrive together.
    static const TextTable table(kSessionTexts);
    return table.Find(code);
}

// Works as the session lookup does, over the voice list. 0x80004001 is in both lists but its text
// here speaks of voice, while 0x80158480 is only in the session list and gives the undefined text
// here.
const char* DXPVOICE_ErrorText(int32_t code) {
    static const TextTable table(kVoiceTexts);
    return table.Find(code);
}

const char* JoinResultText(platform::net::JoinResult result) {
    using platform::net::JoinResult;
    // Our own results, worded as the session layer's nearest codes.
    switch (result) {
    // The session list has no row for success, so this text is given directly.
    case JoinResult::Joined: return SJIS("セッションに参加しました。");
    // The literal is too large for int32_t and needs the cast; Find casts it back to the same
    // bits. A code used here must have a row in the session list, or the result reads as
    // undefined.
    case JoinResult::NoAnswer: return DXPLAY_ErrorText(static_cast<int32_t>(0x80158510));
    case JoinResult::WrongApplication: return DXPLAY_ErrorText(static_cast<int32_t>(0x80158300));
    case JoinResult::WrongInstance: return DXPLAY_ErrorText(static_cast<int32_t>(0x80158380));
    case JoinResult::WrongVersion: return DXPLAY_ErrorText(static_cast<int32_t>(0x80158460));
    case JoinResult::Full: return DXPLAY_ErrorText(static_cast<int32_t>(0x80158610));
    case JoinResult::Failed: return DXPLAY_ErrorText(static_cast<int32_t>(0x80004005));
    case JoinResult::WrongPassword: return DXPLAY_ErrorText(static_cast<int32_t>(0x80158410));
    }
    // Reached only by a value that matches no case above. 0 has no row in the session list, so the
    // undefined text comes back.
    return DXPLAY_ErrorText(0);
}
