// Render context: result-code texts and format names for the log.
#include "engine/render/Y3DVisualContext.h"

using namespace gfx;

namespace {

// Turns Direct3D result codes and pixel format numbers into texts, using two constant tables that
// are searched from the front. Both lookups return pointers to string literals, so the texts stay
// valid for the whole run and must not be freed. Neither returns null: a value missing from its
// table gets a fixed fallback text, so a result can go straight into a %s.
struct ErrorText {
    HRESULT result;
    const char* text;
};

// The code is compared as a whole, not by its success or failure bit. A success code other than
// D3D_OK therefore ends in the fallback text too. If a value were entered twice, only the first
// entry would ever be found.
const ErrorText kErrorTexts[] = {
    {D3D_OK, "エラーは発生していない。"},
    {E_FAIL, "Direct3D サブシステム内で原因不明のエラーが発生した。"},
    {E_OUTOFMEMORY, "Direct3D が呼び出しを完了するための十分なメモリを割り当てることができなかった。"},
    {E_INVALIDARG, "無効なパラメータが戻ってくる関数に渡された。"},
    {D3DERR_OUTOFVIDEOMEMORY, "Direct3D が処理を行うのに十分なディスプレイ メモリがない。"},
    {D3DERR_WRONGTEXTUREFORMAT, "テクスチャ サーフェスのピクセル フォーマットが有効でない。"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION,
     "カラー値に対して指定されているテクスチャ ブレンディング処理を、デバイスがサポートしていない。"},
    {D3DERR_UNSUPPORTEDCOLORARG,
     "カラー値に対して指定されているテクスチャ ブレンディング引数を、デバイスがサポートしていない。"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION,
     "アルファ チャネルに対して指定されているテクスチャ ブレンディング処理を、デバイスがサポートしていない。"},
    {D3DERR_UNSUPPORTEDALPHAARG,
     "アルファ チャネルに対して指定されているテクスチャ ブレンディング引数を、デバイスがサポートしていない。"},
    {D3DERR_TOOMANYOPERATIONS,
     "デバイスがサポートしている以上のテクスチャ フィルタリング処理を、アプリケーションが要求している。"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "現在のテクスチャ フィルタは一緒に使用できない。"},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "デバイスが指定されたテクスチャ係数値をサポートしていない。"},
    {D3DERR_CONFLICTINGRENDERSTATE, "現在設定されているレンダリング ステートは一緒に使用できない。"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "デバイスが指定されたテクスチャ フィルタをサポートしていない。"},
    {D3DERR_CONFLICTINGTEXTUREPALETTE,
     "現在のテクスチャは同時に使用できない。一般にマルチテクスチャ デバイスにおいて、同時に有効にされたパレット化テ"
     "クスチャで同じパレットを共有する必要がある場合に発生する。"},
    {D3DERR_DRIVERINTERNALERROR, "内部ドライバ エラー。"},
    {D3DERR_NOTFOUND, "要求された項目が見つからなかった。"},
    {D3DERR_MOREDATA, "指定されたバッファ サイズに保持できる以上のデータが存在する。"},
    {D3DERR_DEVICELOST, "デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。"},
    {D3DERR_DEVICENOTRESET, "デバイスはリセットできない。"},
    {D3DERR_NOTAVAILABLE, "このデバイスは、照会されたテクニックをサポートしていない。"},
    {D3DERR_INVALIDDEVICE, "要求されたデバイスの種類が有効でない。"},
    {D3DERR_INVALIDCALL,
     "メソッドの呼び出しが無効である。たとえば、メソッドのパラメータに無効な値が設定されている場合など。"},
    {D3DXERR_CANNOTMODIFYINDEXBUFFER, "インデックス バッファを変更できない。"},
    {D3DXERR_INVALIDMESH, "メッシュが無効である。"},
    {D3DXERR_CANNOTATTRSORT,
     "最適化テクニックとして、属性のソート (D3DXMESHOPT_ATTRSORT) はサポートされていない。"},
    {D3DXERR_SKINNINGNOTSUPPORTED, "スキニングがサポートされていない。"},
    {D3DXERR_TOOMANYINFLUENCES, "指定された影響が多すぎる。"},
    {D3DXERR_INVALIDDATA, "データが無効である。"},
    {D3DXERR_LOADEDMESHHASNODATA, "メッシュにデータが含まれていない。"},
    {D3DXERR_DUPLICATENAMEDFRAGMENT, "。"},
};

struct FormatName {
    D3DFORMAT format;
    const char* name;
};

// A table of pairs and not an array indexed by format, because the values are far apart: the DXT,
// UYVY and YUY2 formats are four-character codes, so D3DFMT_DXT1 is 0x31545844, while
// D3DFMT_R8G8B8 is 20.
const FormatName kFormatNames[] = {
    {D3DFMT_R8G8B8, "R8G8B8"},       {D3DFMT_A8R8G8B8, "A8R8G8B8"},     {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"},       {D3DFMT_X1R5G5B5, "X1R5G5B5"},     {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"},   {D3DFMT_R3G3B2, "R3G3B2"},         {D3DFMT_A8, "A8"},
    {D3DFMT_A8R3G3B2, "A8R3G3B2"},   {D3DFMT_X4R4G4B4, "X4R4G4B4"},     {D3DFMT_A2B10G10R10, "A2B10G10R10"},
    {D3DFMT_A8B8G8R8, "A8B8G8R8"},   {D3DFMT_X8B8G8R8, "X8B8G8R8"},     {D3DFMT_G16R16, "G16R16"},
    {D3DFMT_A2R10G10B10, "A2R10G10B10"}, {D3DFMT_A16B16G16R16, "A16B16G16R16"}, {D3DFMT_A8P8, "A8P8"},
    {D3DFMT_P8, "P8"},               {D3DFMT_L8, "L8"},                 {D3DFMT_A8L8, "A8L8"},
    {D3DFMT_A4L4, "A4L4"},           {D3DFMT_V8U8, "V8U8"},             {D3DFMT_L6V5U5, "L6V5U5"},
    {D3DFMT_X8L8V8U8, "X8L8V8U8"},   {D3DFMT_Q8W8V8U8, "Q8W8V8U8"},     {D3DFMT_V16U16, "V16U16"},
    {D3DFMT_A2W10V10U10, "A2W10V10U10"}, {D3DFMT_UYVY, "UYVY"},          {D3DFMT_YUY2, "YUY2"},
    {D3DFMT_DXT1, "DXT1"},           {D3DFMT_DXT2, "DXT2"},             {D3DFMT_DXT3, "DXT3"},
    {D3DFMT_DXT4, "DXT4"},           {D3DFMT_DXT5, "DXT5"},             {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE"},
    {D3DFMT_D32, "D32"},             {D3DFMT_D15S1, "D15S1"},           {D3DFMT_D24S8, "D24S8"},
    {D3DFMT_D24X8, "D24X8"},         {D3DFMT_D24X4S4, "D24X4S4"},       {D3DFMT_D16, "D16"},
    {D3DFMT_L16, "L16"},             {D3DFMT_INDEX16, "INDEX16"},       {D3DFMT_INDEX32, "INDEX32"},
    {D3DFMT_Q16W16V16U16, "Q16W16V16U16"}, {D3DFMT_CxV8U8, "CxV8U8"},
};

}  // namespace

const char* CY3DVisualContext::GetD3DErrorText(HRESULT result) {
    for (const ErrorText& entry : kErrorTexts)
        if (entry.result == result) return entry.text;
    // Reached when no entry matches, so a code added to the device layer needs a line in the table
    // before the log can describe it.
    return "定義されていないエラーです。";
}

const char* CY3DVisualContext::GetFormatName(D3DFORMAT format) {
    // D3DFMT_UNKNOWN is a value of its own and not in the table. It is answered before the search
    // with a text that differs from the one for unlisted formats, so the log can tell the two
    // cases apart.
    if (format == D3DFMT_UNKNOWN) return "UnKnwon";
    for (const FormatName& entry : kFormatNames)
        if (entry.format == format) return entry.name;
    // Reached by formats that are valid but not listed, such as vendor-specific four-character
    // codes.
    return "UNKNOWN";
}
