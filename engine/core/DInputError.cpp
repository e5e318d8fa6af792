/*
 * Maps a DirectInput result code to a Japanese explanation by scanning a constant table, with a
 * fixed sentence as the fallback. The table is built at compile time and not modified, so a lookup
 * needs no lock and works before other static objects are constructed. The returned texts are
 * string literals that live as long as the program, and callers must not free them. As the result
 * is not null for any code, it can go straight into a %s argument.
 */
#include "engine/core/DInputError.h"

namespace {

// The code is signed because HRESULT is: failure codes have the top bit set and are negative here,
// success codes are not. 0x8007001E, for example, is stored as -2147024866. The literals are
// written unsigned and cast, since a braced initialiser refuses to narrow them.
struct ErrorText {
    int32_t result;
    const char* text;
};

// Keep each code to one row: the search stops at the first match, so a second row would not be
// reached. The rows ascend as unsigned values; as int32_t the 0x8 rows lie below the small success
// codes, so a binary search would need another order.
constexpr ErrorText kErrorTexts[] = {
    {static_cast<int32_t>(0x00000001u), "S_FALSE"},
    {static_cast<int32_t>(0x00000002u), "デバイスは、ポーリング対象デバイスである。その結果、デバイス バッファリングでは、データは一切収集されず、イベントは、IDirectInputDevice8::Poll メソッドが呼び出されるまで通知されない。"},  // DI_POLLEDDEVICE
    {static_cast<int32_t>(0x00000003u), "エフェクトのパラメータの更新は成功したが、このエフェクトに関連するデバイスが排他モードで取得されていないので、このエフェクトをダウンロードできない。"},  // DI_DOWNLOADSKIPPED
    {static_cast<int32_t>(0x00000004u), "エフェクトを停止し、そのパラメータの更新を行い、その後このエフェクトを再開した。"},  // DI_EFFECTRESTARTED
    {static_cast<int32_t>(0x00000008u), "エフェクトのパラメータの更新は成功したが、パラメータのうちデバイスの能力を超えているものがあり、それらは直近のサポート値に丸められた。"},  // DI_TRUNCATED
    {static_cast<int32_t>(0x0000000Bu), "アクション マップはデバイスに適用されたが、設定情報は保存されなかった。"},  // DI_SETTINGSNOTSAVED
    {static_cast<int32_t>(0x0000000Cu), "DI_EFFECTRESTARTED | DI_TRUNCATED に等しい。"},  // DI_TRUNCATEDANDRESTARTED
    {static_cast<int32_t>(0x00000013u), "設定が変更できないことを示す成功コード。"},  // DI_WRITEPROTECT
    {static_cast<int32_t>(0x8000000Au), "データは、まだ使用不可である。"},  // E_PENDING
    {static_cast<int32_t>(0x80004001u), "この関数呼び出しは、この時点ではサポートされない。この値は、標準の COM 戻り値である E_NOTIMPL に等しい。"},  // DIERR_UNSUPPORTED
    {static_cast<int32_t>(0x80004002u), "オブジェクトは、指定されたインターフェイスをサポートしていない。この値は、標準の COM 戻り値である E_NOINTERFACE に等しい。"},  // DIERR_NOINTERFACE
    {static_cast<int32_t>(0x80004003u), "無効なポインタ (通常は NULL) がパラメータとして渡された。"},  // E_POINTER
    {static_cast<int32_t>(0x80004005u), "DirectInput サブシステムで 原因不明のエラーが発生した。この値は、標準の COM 戻り値である E_FAIL に等しい。"},  // DIERR_GENERIC
    {static_cast<int32_t>(0x80040110u), "オブジェクトは、集合化をサポートしない。"},  // DIERR_NOAGGREGATION
    {static_cast<int32_t>(0x80040154u), "デバイスまたはデバイスインスタンスが DirectInput に登録されていない。この値は、標準の COM 戻り値である REGDB_E_CLASSNOTREG に等しい。"},  // DIERR_DEVICENOTREG
    {static_cast<int32_t>(0x80040201u), "デバイスはフルである。"},  // DIERR_DEVICEFULL
    {static_cast<int32_t>(0x80040202u), "要求情報の一部がバッファに納まらなかった。"},  // DIERR_MOREDATA
    {static_cast<int32_t>(0x80040203u), "エフェクトがダウンロードされていない。"},  // DIERR_NOTDOWNLOADED
    {static_cast<int32_t>(0x80040204u), "デバイスは、エフェクトがアタッチされているために再初期化できない。"},  // DIERR_HASEFFECTS
    {static_cast<int32_t>(0x80040205u), "操作は、デバイスが DISCL_EXCLUSIVE モードで取得されていなければ実行できない。"},  // DIERR_NOTEXCLUSIVEACQUIRED
    {static_cast<int32_t>(0x80040206u), "必須情報がないので、エフェクトをダウンロードできなかった。たとえば、エフェクトに関連する軸がなかったり、タイプ固有情報が与えられていない場合。"},  // DIERR_INCOMPLETEEFFECT
    {static_cast<int32_t>(0x80040207u), "デバイスは、バッファリングされていない。バッファリングを有効にするには DIPROP_BUFFERSIZE プロパティを設定する。"},  // DIERR_NOTBUFFERED
    {static_cast<int32_t>(0x80040208u), "パラメータは、メモリ内では更新されたが、デバイスにはダウンロードされなかった。デバイスが再生中のエフェクトの更新をサポートしていないためである。"},  // DIERR_EFFECTPLAYING
    {static_cast<int32_t>(0x80040209u), "この操作は、デバイスが接続されていない可能性を示す。"},  // DIERR_UNPLUGGED
    {static_cast<int32_t>(0x8004020Au), "送られる情報の方が、デバイスに送ることができる情報よりも多い。"},  // DIERR_REPORTFULL
    {static_cast<int32_t>(0x8004020Bu), "ベンダーが提供するデバイスのアクション マッピング ファイルの読み込み中か、あるいはデバイスのユーザー構成マッピング ファイルの読み込みまたは書き込み中にエラーが発生したことを示す。"},  // DIERR_MAPFILEFAIL
    {static_cast<int32_t>(0x80070002u), "要求されたオブジェクトは存在しない。"},  // DIERR_NOTFOUND
    {static_cast<int32_t>(0x80070005u), "デバイスは、既に、自身にイベント通知の関連付けをしている。この値は、標準の COM 戻り値である E_ACCESSDENIED に等しい。"},  // DIERR_HANDLEEXISTS
    {static_cast<int32_t>(0x80070006u), "このパラメータは、このプロセスに関係する有効な最上位のウィンドウ ハンドルでなければならない。"},  // E_HANDLE
    {static_cast<int32_t>(0x8007000Cu), "操作は、デバイスが取得されない限り実行できない。"},  // DIERR_NOTACQUIRED
    {static_cast<int32_t>(0x8007000Eu), "DirectInput サブシステムが呼び出しを完了するのに十分なメモリを割り当てることができなかった。この値は、標準の COM 戻り値である E_OUTOFMEMORY に等しい。"},  // DIERR_OUTOFMEMORY
    {static_cast<int32_t>(0x80070015u), "このオブジェクトは、初期化されていなかった。"},  // DIERR_NOTINITIALIZED
    {static_cast<int32_t>(0x8007001Eu), "入力デバイスのアクセス権を失った。再取得しなければならない。"},  // DIERR_INPUTLOST
    {static_cast<int32_t>(0x80070057u), "無効なパラメータが戻ってくる関数に渡されたか、オブジェクトがその関数を呼び出せる状態になかった。この値は、標準の COM 戻り値である E_INVALIDARG に等しい。"},  // DIERR_INVALIDPARAM
    {static_cast<int32_t>(0x80070077u), "オブジェクトは、互換性のないドライバ バージョン、あるいは不適格または不完全なドライバ コンポーネントであるために作成できなかった。"},  // DIERR_BADDRIVERVER
    {static_cast<int32_t>(0x800700AAu), "操作は、デバイスが取得状態の間は実行できない。"},  // DIERR_ACQUIRED
    {static_cast<int32_t>(0x8007047Eu), "アプリケーションは、より新しいバージョンの DirectInput を必要とする。"},  // DIERR_OLDDIRECTINPUTVERSION
    {static_cast<int32_t>(0x80070481u), "アプリケーションは、DirectInput のサポートされていないリリース前のバージョン用に作成されたものである。"},  // DIERR_BETADIRECTINPUTVERSION
    {static_cast<int32_t>(0x800704DFu), "このオブジェクトは初期化済みである。"},  // DIERR_ALREADYINITIALIZED
};

}  // namespace

// Compares the whole 32-bit value. Zero has no row, so DI_OK yields the fallback text as well; ask
// only once a call has returned something else.
const char* DINPUT_GetErrorText(int32_t result) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.result == result) {
            return entry.text;
        }
    }
    return "定義されていないエラーです。";
}
