/*
 * Gives Direct3D 9 numbers their usual names as compile-time constants, with small functions that
 * build result codes, four-character formats, colours, shader versions and texture-coordinate
 * bits. Some groups are flags to be combined with |, others are plain choices or state indexes
 * that must be compared as whole numbers, so check which kind a group is before testing a bit. The
 * Windows headers define many of these names as macros, which ignore namespaces, so including them
 * ahead of this header would break its declarations.
 */
#pragma once
// Numeric values of the Direct3D 9 interface that the engine passes around as raw numbers
// (render states, formats, FVF bits, result codes, ...), from the public documentation.
#include <cstdint>

namespace gfx {

using HRESULT = int32_t;
using D3DCOLOR = uint32_t;
using D3DFORMAT = uint32_t;

// Only the sign is tested, so S_FALSE (1) counts as success although it is not equal to D3D_OK
// (0).
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The first character lands in the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844. The casts
// to uint8_t keep a negative char from filling the higher bytes with ones.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
// Each channel keeps its low 8 bits, so 256 becomes 0 and is not held at 255. The arguments 255,
// 255, 128, 0 give 0xFFFF8000.
constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// ---- Result codes
constexpr HRESULT MakeD3DError(uint32_t code) { return HRESULT(0x88760000u | code); }
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The value is too large for int32_t, so it is written unsigned and converted: 0x80004005 becomes
// -2147467259, which FAILED recognises by its sign.
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
// The | in MakeD3DError acts as an addition, since the low 16 bits of 0x88760000 are zero and the
// codes stay below 65536. For D3DERR_INVALIDCALL, 2156 is 0x86C and the result 0x8876086C.
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DError(380);
constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeD3DError(540);
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DError(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3DError(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeD3DError(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeD3DError(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeD3DError(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeD3DError(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeD3DError(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeD3DError(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeD3DError(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3DError(2082);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeD3DError(2086);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DError(2087);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DError(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3DError(2151);
// These two are steps of one recovery: while D3DERR_DEVICELOST is reported the caller can only
// wait, and D3DERR_DEVICENOTRESET tells it that Reset may now be tried.
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DError(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DError(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DError(2154);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3DError(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DError(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeD3DError(2157);
constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MakeD3DError(2900);
constexpr HRESULT D3DXERR_INVALIDMESH = MakeD3DError(2901);
constexpr HRESULT D3DXERR_CANNOTATTRSORT = MakeD3DError(2902);
constexpr HRESULT D3DXERR_SKINNINGNOTSUPPORTED = MakeD3DError(2903);
constexpr HRESULT D3DXERR_TOOMANYINFLUENCES = MakeD3DError(2904);
constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3DError(2905);
constexpr HRESULT D3DXERR_LOADEDMESHHASNODATA = MakeD3DError(2906);
constexpr HRESULT D3DXERR_DUPLICATENAMEDFRAGMENT = MakeD3DError(2907);

constexpr uint32_t D3D_SDK_VERSION = 31;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

// ---- Formats
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
// A format name lists its channels from the highest bits down, so an A8R8G8B8 pixel 0x80FF4020
// lies in little-endian memory as 20 40 FF 80: B, G, R, A. An X stands for bits without meaning.
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
constexpr D3DFORMAT D3DFMT_A4R4G4B4 = 26;
constexpr D3DFORMAT D3DFMT_R3G3B2 = 27;
constexpr D3DFORMAT D3DFMT_A8 = 28;
constexpr D3DFORMAT D3DFMT_A8R3G3B2 = 29;
constexpr D3DFORMAT D3DFMT_X4R4G4B4 = 30;
constexpr D3DFORMAT D3DFMT_A2B10G10R10 = 31;
// Red and blue change places against D3DFMT_A8R8G8B8, so pixels copied between the two need those
// bytes swapped.
constexpr D3DFORMAT D3DFMT_A8B8G8R8 = 32;
constexpr D3DFORMAT D3DFMT_X8B8G8R8 = 33;
constexpr D3DFORMAT D3DFMT_G16R16 = 34;
constexpr D3DFORMAT D3DFMT_A2R10G10B10 = 35;
constexpr D3DFORMAT D3DFMT_A16B16G16R16 = 36;
constexpr D3DFORMAT D3DFMT_A8P8 = 40;
// The byte is an index into a palette, so the pixels have no colour without one.
constexpr D3DFORMAT D3DFMT_P8 = 41;
constexpr D3DFORMAT D3DFMT_L8 = 50;
constexpr D3DFORMAT D3DFMT_A8L8 = 51;
constexpr D3DFORMAT D3DFMT_A4L4 = 52;
// U, V, W and Q channels hold signed values, unlike the colour channels above.
constexpr D3DFORMAT D3DFMT_V8U8 = 60;
constexpr D3DFORMAT D3DFMT_L6V5U5 = 61;
constexpr D3DFORMAT D3DFMT_X8L8V8U8 = 62;
constexpr D3DFORMAT D3DFMT_Q8W8V8U8 = 63;
constexpr D3DFORMAT D3DFMT_V16U16 = 64;
constexpr D3DFORMAT D3DFMT_A2W10V10U10 = 67;
// In this format and the next, two neighbouring pixels share one U and one V, so four bytes hold
// two pixels.
constexpr D3DFORMAT D3DFMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y');
constexpr D3DFORMAT D3DFMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2');
// The DXT formats store blocks of 4x4 pixels, 8 bytes each for DXT1 and 16 for the others. Sizes
// must be rounded up to whole blocks: a 10x10 DXT1 image takes 3 x 3 x 8 = 72 bytes.
constexpr D3DFORMAT D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1');
constexpr D3DFORMAT D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2');
constexpr D3DFORMAT D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3');
constexpr D3DFORMAT D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4');
constexpr D3DFORMAT D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5');
constexpr D3DFORMAT D3DFMT_D16_LOCKABLE = 70;
constexpr D3DFORMAT D3DFMT_D32 = 71;
constexpr D3DFORMAT D3DFMT_D15S1 = 73;
constexpr D3DFORMAT D3DFMT_D24S8 = 75;
constexpr D3DFORMAT D3DFMT_D24X8 = 77;
constexpr D3DFORMAT D3DFMT_D24X4S4 = 79;
constexpr D3DFORMAT D3DFMT_D16 = 80;
constexpr D3DFORMAT D3DFMT_L16 = 81;
// A 16-bit index reaches no further than vertex 65535; larger meshes need D3DFMT_INDEX32.
constexpr D3DFORMAT D3DFMT_INDEX16 = 101;
constexpr D3DFORMAT D3DFMT_INDEX32 = 102;
constexpr D3DFORMAT D3DFMT_Q16W16V16U16 = 110;
constexpr D3DFORMAT D3DFMT_CxV8U8 = 117;

// ---- Pools, usage, locks, resource types
constexpr uint32_t D3DPOOL_DEFAULT = 0;
// In Direct3D managed resources survive a Reset, while those in D3DPOOL_DEFAULT must be released
// before it and made again.
constexpr uint32_t D3DPOOL_MANAGED = 1;
constexpr uint32_t D3DPOOL_SYSTEMMEM = 2;
constexpr uint32_t D3DPOOL_SCRATCH = 3;

constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;

// This is the one lock flag that Buffer::Lock looks at. Without it the locked bytes count as
// changed, whether or not the caller writes to them.
constexpr uint32_t D3DLOCK_READONLY = 0x10;
constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000;
constexpr uint32_t D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

constexpr uint32_t D3DRTYPE_SURFACE = 1;
constexpr uint32_t D3DRTYPE_TEXTURE = 3;
constexpr uint32_t D3DRTYPE_VERTEXBUFFER = 6;
constexpr uint32_t D3DRTYPE_INDEXBUFFER = 7;

// ---- Devices, presentation
constexpr uint32_t D3DDEVTYPE_HAL = 1;
constexpr uint32_t D3DDEVTYPE_REF = 2;
constexpr uint32_t D3DDEVTYPE_SW = 3;

constexpr uint32_t D3DCREATE_FPU_PRESERVE = 0x2;
constexpr uint32_t D3DCREATE_MULTITHREADED = 0x4;
constexpr uint32_t D3DCREATE_PUREDEVICE = 0x10;
// Device creation takes exactly one of the software, hardware and mixed flags;
// D3DCREATE_PUREDEVICE goes with hardware processing only.
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// After Present the back buffer's contents are undefined with this effect, so a frame cannot build
// on the one before.
constexpr uint32_t D3DSWAPEFFECT_DISCARD = 1;
constexpr uint32_t D3DSWAPEFFECT_FLIP = 2;
constexpr uint32_t D3DSWAPEFFECT_COPY = 3;
constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;
// The top bit is set, hence the unsigned suffix. Present then does not wait for the display's
// refresh.
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr uint32_t D3DBACKBUFFER_TYPE_MONO = 0;

// The three flags combine: 0x7 clears colour, depth and stencil in one call.
constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

// ---- Capability bits
constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
constexpr uint32_t D3DDEVCAPS_HWRASTERIZATION = 0x80000;
constexpr uint32_t D3DDEVCAPS_PUREDEVICE = 0x100000;

// The bit for a stencil operation is 1 << (operation - 1): D3DSTENCILOP_INVERT is 6, and 1 << 5 is
// 0x20. D3DSTENCILCAPS_TWOSIDED stands outside this rule.
constexpr uint32_t D3DSTENCILCAPS_KEEP = 0x1;
constexpr uint32_t D3DSTENCILCAPS_ZERO = 0x2;
constexpr uint32_t D3DSTENCILCAPS_REPLACE = 0x4;
constexpr uint32_t D3DSTENCILCAPS_INCRSAT = 0x8;
constexpr uint32_t D3DSTENCILCAPS_DECRSAT = 0x10;
constexpr uint32_t D3DSTENCILCAPS_INVERT = 0x20;
constexpr uint32_t D3DSTENCILCAPS_INCR = 0x40;
constexpr uint32_t D3DSTENCILCAPS_DECR = 0x80;
constexpr uint32_t D3DSTENCILCAPS_TWOSIDED = 0x100;

constexpr uint32_t D3DPRASTERCAPS_DITHER = 0x1;
constexpr uint32_t D3DPRASTERCAPS_ZTEST = 0x10;
constexpr uint32_t D3DPRASTERCAPS_FOGVERTEX = 0x80;
constexpr uint32_t D3DPRASTERCAPS_FOGTABLE = 0x100;
constexpr uint32_t D3DPRASTERCAPS_MIPMAPLODBIAS = 0x2000;
constexpr uint32_t D3DPRASTERCAPS_FOGRANGE = 0x10000;
constexpr uint32_t D3DPRASTERCAPS_ANISOTROPY = 0x20000;
constexpr uint32_t D3DPRASTERCAPS_WFOG = 0x100000;
constexpr uint32_t D3DPRASTERCAPS_ZFOG = 0x200000;
constexpr uint32_t D3DPRASTERCAPS_SCISSORTEST = 0x1000000;

// The upper half tells vertex from pixel shaders, the lower half holds the version:
// D3DVS_VERSION(1, 1) is 0xFFFE0101. Versions compare correctly with < only within one kind.
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }

// ---- Render states (D3DRENDERSTATETYPE)
constexpr uint32_t D3DRS_ZENABLE = 7;
constexpr uint32_t D3DRS_FILLMODE = 8;
constexpr uint32_t D3DRS_SHADEMODE = 9;
constexpr uint32_t D3DRS_ZWRITEENABLE = 14;
constexpr uint32_t D3DRS_ALPHATESTENABLE = 15;
constexpr uint32_t D3DRS_LASTPIXEL = 16;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DRS_ZFUNC = 23;
// The pixel's alpha stands on the left of the test: with D3DCMP_GREATER and a reference of 128,
// alpha 128 is dropped and 129 is kept.
constexpr uint32_t D3DRS_ALPHAREF = 24;
constexpr uint32_t D3DRS_ALPHAFUNC = 25;
constexpr uint32_t D3DRS_DITHERENABLE = 26;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_FOGENABLE = 28;
constexpr uint32_t D3DRS_SPECULARENABLE = 29;
constexpr uint32_t D3DRS_FOGCOLOR = 34;
constexpr uint32_t D3DRS_FOGTABLEMODE = 35;
// Fog start, end and density are floats passed as their raw bits in a 32-bit state, so 1.0f is set
// as 0x3F800000; converting the number to an integer would set something else.
constexpr uint32_t D3DRS_FOGSTART = 36;
constexpr uint32_t D3DRS_FOGEND = 37;
constexpr uint32_t D3DRS_FOGDENSITY = 38;
constexpr uint32_t D3DRS_RANGEFOGENABLE = 48;
constexpr uint32_t D3DRS_STENCILENABLE = 52;
constexpr uint32_t D3DRS_STENCILFAIL = 53;
constexpr uint32_t D3DRS_STENCILZFAIL = 54;
constexpr uint32_t D3DRS_STENCILPASS = 55;
constexpr uint32_t D3DRS_STENCILFUNC = 56;
// The reference stands on the left here, and the mask applies to both sides: D3DCMP_LESS passes
// when (reference & mask) < (stored & mask).
constexpr uint32_t D3DRS_STENCILREF = 57;
constexpr uint32_t D3DRS_STENCILMASK = 58;
constexpr uint32_t D3DRS_STENCILWRITEMASK = 59;
constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
// The first of a run with one state per texture-coordinate set: set n, up to 7, is at 128 + n.
constexpr uint32_t D3DRS_WRAP0 = 128;
constexpr uint32_t D3DRS_CLIPPING = 136;
constexpr uint32_t D3DRS_LIGHTING = 137;
constexpr uint32_t D3DRS_AMBIENT = 139;
constexpr uint32_t D3DRS_FOGVERTEXMODE = 140;
constexpr uint32_t D3DRS_COLORVERTEX = 141;
constexpr uint32_t D3DRS_LOCALVIEWER = 142;
constexpr uint32_t D3DRS_NORMALIZENORMALS = 143;
// The four material-source states take D3DMCS_ values and matter only while lighting and
// D3DRS_COLORVERTEX are on.
constexpr uint32_t D3DRS_DIFFUSEMATERIALSOURCE = 145;
constexpr uint32_t D3DRS_SPECULARMATERIALSOURCE = 146;
constexpr uint32_t D3DRS_AMBIENTMATERIALSOURCE = 147;
constexpr uint32_t D3DRS_EMISSIVEMATERIALSOURCE = 148;
constexpr uint32_t D3DRS_VERTEXBLEND = 151;
constexpr uint32_t D3DRS_CLIPPLANEENABLE = 152;
// Point sizes and the point scale factors are also float bits.
constexpr uint32_t D3DRS_POINTSIZE = 154;
constexpr uint32_t D3DRS_POINTSIZE_MIN = 155;
constexpr uint32_t D3DRS_POINTSPRITEENABLE = 156;
constexpr uint32_t D3DRS_POINTSCALEENABLE = 157;
constexpr uint32_t D3DRS_POINTSCALE_A = 158;
constexpr uint32_t D3DRS_POINTSCALE_B = 159;
constexpr uint32_t D3DRS_POINTSCALE_C = 160;
constexpr uint32_t D3DRS_MULTISAMPLEANTIALIAS = 161;
constexpr uint32_t D3DRS_MULTISAMPLEMASK = 162;
constexpr uint32_t D3DRS_POINTSIZE_MAX = 166;
constexpr uint32_t D3DRS_INDEXEDVERTEXBLENDENABLE = 167;
// A mask with red 1, green 2, blue 4 and alpha 8, so 0xF writes all channels and 0x7 leaves the
// target's alpha alone.
constexpr uint32_t D3DRS_COLORWRITEENABLE = 168;
constexpr uint32_t D3DRS_TWEENFACTOR = 170;
constexpr uint32_t D3DRS_BLENDOP = 171;
constexpr uint32_t D3DRS_POSITIONDEGREE = 172;
constexpr uint32_t D3DRS_NORMALDEGREE = 173;
constexpr uint32_t D3DRS_SCISSORTESTENABLE = 174;
constexpr uint32_t D3DRS_SLOPESCALEDEPTHBIAS = 175;
constexpr uint32_t D3DRS_MINTESSELLATIONLEVEL = 178;
constexpr uint32_t D3DRS_MAXTESSELLATIONLEVEL = 179;
constexpr uint32_t D3DRS_ADAPTIVETESS_Z = 182;
// While this is off, the D3DRS_CCW_ states have no effect and the ordinary stencil states serve
// both windings.
constexpr uint32_t D3DRS_TWOSIDEDSTENCILMODE = 185;
constexpr uint32_t D3DRS_CCW_STENCILFAIL = 186;
constexpr uint32_t D3DRS_CCW_STENCILZFAIL = 187;
constexpr uint32_t D3DRS_CCW_STENCILPASS = 188;
constexpr uint32_t D3DRS_CCW_STENCILFUNC = 189;
constexpr uint32_t D3DRS_COLORWRITEENABLE1 = 190;
constexpr uint32_t D3DRS_COLORWRITEENABLE2 = 191;
constexpr uint32_t D3DRS_COLORWRITEENABLE3 = 192;
constexpr uint32_t D3DRS_BLENDFACTOR = 193;
// Float bits again, as for D3DRS_SLOPESCALEDEPTHBIAS.
constexpr uint32_t D3DRS_DEPTHBIAS = 195;
// While this is off, alpha is blended with the colour factors and the three states after it are
// ignored.
constexpr uint32_t D3DRS_SEPARATEALPHABLENDENABLE = 206;
constexpr uint32_t D3DRS_SRCBLENDALPHA = 207;
constexpr uint32_t D3DRS_DESTBLENDALPHA = 208;
constexpr uint32_t D3DRS_BLENDOPALPHA = 209;
// Larger than the highest state listed above (209), so a table of this size can be indexed
// directly by state number.
constexpr uint32_t kRenderStateCount = 256;

// Render-state values
constexpr uint32_t D3DZB_FALSE = 0;
constexpr uint32_t D3DZB_TRUE = 1;
constexpr uint32_t D3DFILL_POINT = 1;
constexpr uint32_t D3DFILL_WIREFRAME = 2;
constexpr uint32_t D3DFILL_SOLID = 3;
constexpr uint32_t D3DSHADE_FLAT = 1;
constexpr uint32_t D3DSHADE_GOURAUD = 2;
// The name says which winding is thrown away: D3DCULL_CCW keeps the clockwise triangles.
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;
// The value minus 1 is a set of bits: 1 for less, 2 for equal, 4 for greater. D3DCMP_LESSEQUAL is
// 4, and 4 - 1 = 3 is less plus equal.
constexpr uint32_t D3DCMP_NEVER = 1;
constexpr uint32_t D3DCMP_LESS = 2;
constexpr uint32_t D3DCMP_EQUAL = 3;
constexpr uint32_t D3DCMP_LESSEQUAL = 4;
constexpr uint32_t D3DCMP_GREATER = 5;
constexpr uint32_t D3DCMP_NOTEQUAL = 6;
constexpr uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr uint32_t D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DSTENCILOP_KEEP = 1;
constexpr uint32_t D3DSTENCILOP_ZERO = 2;
constexpr uint32_t D3DSTENCILOP_REPLACE = 3;
// The SAT forms stop at the limit, while INCR and DECR wrap: with 8 stencil bits, 255 stays 255
// here and becomes 0 with D3DSTENCILOP_INCR.
constexpr uint32_t D3DSTENCILOP_INCRSAT = 4;
constexpr uint32_t D3DSTENCILOP_DECRSAT = 5;
constexpr uint32_t D3DSTENCILOP_INVERT = 6;
constexpr uint32_t D3DSTENCILOP_INCR = 7;
constexpr uint32_t D3DSTENCILOP_DECR = 8;
constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
// As source factor together with D3DBLEND_INVSRCALPHA as destination factor this is ordinary
// transparency: alpha 0.25 gives a quarter of the new colour and three quarters of the old.
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;
constexpr uint32_t D3DBLEND_SRCALPHASAT = 11;
constexpr uint32_t D3DBLEND_BOTHSRCALPHA = 12;
constexpr uint32_t D3DBLEND_BOTHINVSRCALPHA = 13;
constexpr uint32_t D3DBLEND_BLENDFACTOR = 14;
constexpr uint32_t D3DBLEND_INVBLENDFACTOR = 15;
constexpr uint32_t D3DBLENDOP_ADD = 1;
constexpr uint32_t D3DBLENDOP_SUBTRACT = 2;
// The operands are reversed: destination minus source, where D3DBLENDOP_SUBTRACT is source minus
// destination.
constexpr uint32_t D3DBLENDOP_REVSUBTRACT = 3;
constexpr uint32_t D3DBLENDOP_MIN = 4;
constexpr uint32_t D3DBLENDOP_MAX = 5;
constexpr uint32_t D3DFOG_NONE = 0;
constexpr uint32_t D3DFOG_EXP = 1;
constexpr uint32_t D3DFOG_EXP2 = 2;
// Uses the start and end states: with start 10 and end 50, distance 20 keeps (50 - 20) / (50 - 10)
// = 0.75 of the object's own colour.
constexpr uint32_t D3DFOG_LINEAR = 3;
constexpr uint32_t D3DMCS_MATERIAL = 0;
constexpr uint32_t D3DMCS_COLOR1 = 1;
constexpr uint32_t D3DMCS_COLOR2 = 2;

// ---- Texture stage states (D3DTEXTURESTAGESTATETYPE)
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_BUMPENVMAT00 = 7;
constexpr uint32_t D3DTSS_BUMPENVMAT01 = 8;
constexpr uint32_t D3DTSS_BUMPENVMAT10 = 9;
constexpr uint32_t D3DTSS_BUMPENVMAT11 = 10;
// Holds two things: the coordinate set in the low 16 bits and a D3DTSS_TCI_ choice above them, so
// the set must be masked out before it is used as an index.
constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;
constexpr uint32_t D3DTSS_BUMPENVLSCALE = 22;
constexpr uint32_t D3DTSS_BUMPENVLOFFSET = 23;
constexpr uint32_t D3DTSS_TEXTURETRANSFORMFLAGS = 24;
// The third argument, read only by D3DTOP_MULTIPLYADD and D3DTOP_LERP.
constexpr uint32_t D3DTSS_COLORARG0 = 26;
constexpr uint32_t D3DTSS_ALPHAARG0 = 27;
constexpr uint32_t D3DTSS_RESULTARG = 28;
constexpr uint32_t D3DTSS_CONSTANT = 32;
// One more than D3DTSS_CONSTANT, the highest index. The numbering has gaps, such as 12 to 21, so a
// table of this size has slots without a name here.
constexpr uint32_t kStageStateCount = 33;

// As a stage's colour operation this ends the chain: the stage and those after it do nothing.
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
// The doubled and quadrupled forms brighten: 0.5 times 0.5 gives 0.5 here, where D3DTOP_MODULATE
// gives 0.25.
constexpr uint32_t D3DTOP_MODULATE2X = 5;
constexpr uint32_t D3DTOP_MODULATE4X = 6;
constexpr uint32_t D3DTOP_ADD = 7;
// Subtracts 0.5 from the sum, so an argument of 0.5 is neutral and a smaller one darkens.
constexpr uint32_t D3DTOP_ADDSIGNED = 8;
constexpr uint32_t D3DTOP_ADDSIGNED2X = 9;
constexpr uint32_t D3DTOP_SUBTRACT = 10;
// Takes the product off the sum so that the result stays within 1: 0.5 and 0.5 give 0.75.
constexpr uint32_t D3DTOP_ADDSMOOTH = 11;
// The BLEND operations mix arg1 * a + arg2 * (1 - a) and differ in where a comes from;
// D3DTOP_BLENDTEXTUREALPHAPM leaves arg1 unscaled, for textures already multiplied by alpha.
constexpr uint32_t D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr uint32_t D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr uint32_t D3DTOP_BLENDFACTORALPHA = 14;
constexpr uint32_t D3DTOP_BLENDTEXTUREALPHAPM = 15;
constexpr uint32_t D3DTOP_BLENDCURRENTALPHA = 16;
constexpr uint32_t D3DTOP_PREMODULATE = 17;
constexpr uint32_t D3DTOP_MODULATEALPHA_ADDCOLOR = 18;
constexpr uint32_t D3DTOP_MODULATECOLOR_ADDALPHA = 19;
constexpr uint32_t D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20;
constexpr uint32_t D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21;
constexpr uint32_t D3DTOP_BUMPENVMAP = 22;
constexpr uint32_t D3DTOP_BUMPENVMAPLUMINANCE = 23;
constexpr uint32_t D3DTOP_DOTPRODUCT3 = 24;
constexpr uint32_t D3DTOP_MULTIPLYADD = 25;
// Argument 0 is the weight: arg0 * arg1 + (1 - arg0) * arg2.
constexpr uint32_t D3DTOP_LERP = 26;

// Separates the source from the modifier bits: D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12, and 0x12
// & 0xF is 2 again.
constexpr uint32_t D3DTA_SELECTMASK = 0xF;
constexpr uint32_t D3DTA_DIFFUSE = 0;
// The result of the stage before; in stage 0, which has none, it means the diffuse colour.
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;
constexpr uint32_t D3DTA_SPECULAR = 4;
constexpr uint32_t D3DTA_TEMP = 5;
constexpr uint32_t D3DTA_CONSTANT = 6;
constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

constexpr uint32_t D3DTTFF_DISABLE = 0;
constexpr uint32_t D3DTTFF_COUNT1 = 1;
constexpr uint32_t D3DTTFF_COUNT2 = 2;
constexpr uint32_t D3DTTFF_COUNT3 = 3;
constexpr uint32_t D3DTTFF_COUNT4 = 4;
// A flag added to one of the counts: 3 | 256 = 259 divides the first two coordinates by the third.
constexpr uint32_t D3DTTFF_PROJECTED = 256;

constexpr uint32_t D3DTSS_TCI_PASSTHRU = 0;
// These are numbers in the upper half, not separate flags: 0x30000 is a choice of its own, not
// normal plus position. Compare the whole upper half.
constexpr uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;
constexpr uint32_t D3DTSS_TCI_SPHEREMAP = 0x40000;

// ---- Sampler states (D3DSAMPLERSTATETYPE)
constexpr uint32_t D3DSAMP_ADDRESSU = 1;
constexpr uint32_t D3DSAMP_ADDRESSV = 2;
constexpr uint32_t D3DSAMP_ADDRESSW = 3;
constexpr uint32_t D3DSAMP_BORDERCOLOR = 4;
constexpr uint32_t D3DSAMP_MAGFILTER = 5;
constexpr uint32_t D3DSAMP_MINFILTER = 6;
// The one filter state for which D3DTEXF_NONE is a normal choice; it keeps sampling on a single
// level.
constexpr uint32_t D3DSAMP_MIPFILTER = 7;
constexpr uint32_t D3DSAMP_MIPMAPLODBIAS = 8;
// The largest level that may be used, counted from 0 at full size, so a higher number means a
// smaller image.
constexpr uint32_t D3DSAMP_MAXMIPLEVEL = 9;
constexpr uint32_t D3DSAMP_MAXANISOTROPY = 10;
constexpr uint32_t D3DSAMP_SRGBTEXTURE = 11;
constexpr uint32_t kSamplerStateCount = 14;

// For a coordinate of 1.25, wrap samples at 0.25, mirror at 0.75 and clamp at the edge, 1.0.
constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_MIRROR = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTADDRESS_BORDER = 4;
constexpr uint32_t D3DTADDRESS_MIRRORONCE = 5;
constexpr uint32_t D3DTEXF_NONE = 0;
constexpr uint32_t D3DTEXF_POINT = 1;
constexpr uint32_t D3DTEXF_LINEAR = 2;
constexpr uint32_t D3DTEXF_ANISOTROPIC = 3;

// ---- Transforms
constexpr uint32_t D3DTS_VIEW = 2;
constexpr uint32_t D3DTS_PROJECTION = 3;
// Stage n uses 16 + n, up to D3DTS_TEXTURE7.
constexpr uint32_t D3DTS_TEXTURE0 = 16;
constexpr uint32_t D3DTS_TEXTURE7 = 23;
// World matrix n is at 256 + n, so a table of 256 transforms would not reach even the first.
constexpr uint32_t D3DTS_WORLD = 256;

// ---- Primitives
constexpr uint32_t D3DPT_POINTLIST = 1;
constexpr uint32_t D3DPT_LINELIST = 2;
constexpr uint32_t D3DPT_LINESTRIP = 3;
// The same count needs different numbers of vertices: 4 triangles take 12 as a list but 4 + 2 = 6
// as a strip or fan.
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
constexpr uint32_t D3DPT_TRIANGLEFAN = 6;

// ---- Flexible vertex format bits
constexpr uint32_t D3DFVF_POSITION_MASK = 0x400E;
// The position kinds are values of one field, not flags: D3DFVF_XYZB1 (0x6) contains the bits of
// both D3DFVF_XYZ and D3DFVF_XYZRHW. Apply D3DFVF_POSITION_MASK and compare the whole result.
constexpr uint32_t D3DFVF_XYZ = 0x2;
constexpr uint32_t D3DFVF_XYZRHW = 0x4;
constexpr uint32_t D3DFVF_XYZB1 = 0x6;
constexpr uint32_t D3DFVF_XYZB2 = 0x8;
constexpr uint32_t D3DFVF_XYZB3 = 0xA;
constexpr uint32_t D3DFVF_XYZB4 = 0xC;
constexpr uint32_t D3DFVF_XYZB5 = 0xE;
constexpr uint32_t D3DFVF_XYZW = 0x4002;
constexpr uint32_t D3DFVF_NORMAL = 0x10;
constexpr uint32_t D3DFVF_PSIZE = 0x20;
constexpr uint32_t D3DFVF_DIFFUSE = 0x40;
constexpr uint32_t D3DFVF_SPECULAR = 0x80;
// The number of coordinate sets is a count, not a bit per set: (0x144 & 0xF00) >> 8 gives 1 for
// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr uint32_t D3DFVF_TEX0 = 0x000;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;
constexpr uint32_t D3DFVF_TEX3 = 0x300;
constexpr uint32_t D3DFVF_TEX4 = 0x400;
constexpr uint32_t D3DFVF_TEX8 = 0x800;
constexpr uint32_t D3DFVF_LASTBETA_UBYTE4 = 0x1000;
constexpr uint32_t D3DFVF_LASTBETA_D3DCOLOR = 0x8000;
constexpr uint32_t D3DFVF_TEXTUREFORMAT1 = 3;
// Two floats is coded as 0, so a format that says nothing about a set's size means two.
constexpr uint32_t D3DFVF_TEXTUREFORMAT2 = 0;
constexpr uint32_t D3DFVF_TEXTUREFORMAT3 = 1;
constexpr uint32_t D3DFVF_TEXTUREFORMAT4 = 2;
// Each set has two bits from bit 16 up, so i must be 0 to 7: D3DFVF_TEXCOORDSIZE3(1) is 1 << 18,
// or 0x40000.
constexpr uint32_t D3DFVF_TEXCOORDSIZE1(uint32_t i) { return D3DFVF_TEXTUREFORMAT1 << (i * 2 + 16); }
constexpr uint32_t D3DFVF_TEXCOORDSIZE2(uint32_t i) { return D3DFVF_TEXTUREFORMAT2 << (i * 2 + 16); }
constexpr uint32_t D3DFVF_TEXCOORDSIZE3(uint32_t i) { return D3DFVF_TEXTUREFORMAT3 << (i * 2 + 16); }
constexpr uint32_t D3DFVF_TEXCOORDSIZE4(uint32_t i) { return D3DFVF_TEXTUREFORMAT4 << (i * 2 + 16); }

// ---- Vertex declarations
constexpr uint8_t D3DDECLTYPE_FLOAT1 = 0;
constexpr uint8_t D3DDECLTYPE_FLOAT2 = 1;
constexpr uint8_t D3DDECLTYPE_FLOAT3 = 2;
constexpr uint8_t D3DDECLTYPE_FLOAT4 = 3;
// Four bytes that reach the shader as R, G, B, A from 0 to 1, while D3DDECLTYPE_UBYTE4 keeps whole
// numbers from 0 to 255.
constexpr uint8_t D3DDECLTYPE_D3DCOLOR = 4;
constexpr uint8_t D3DDECLTYPE_UBYTE4 = 5;
constexpr uint8_t D3DDECLTYPE_SHORT2 = 6;
constexpr uint8_t D3DDECLTYPE_SHORT4 = 7;
// Marks the closing element of a declaration, not a kind of data.
constexpr uint8_t D3DDECLTYPE_UNUSED = 17;
constexpr uint8_t D3DDECLMETHOD_DEFAULT = 0;
constexpr uint8_t D3DDECLUSAGE_POSITION = 0;
constexpr uint8_t D3DDECLUSAGE_BLENDWEIGHT = 1;
constexpr uint8_t D3DDECLUSAGE_BLENDINDICES = 2;
constexpr uint8_t D3DDECLUSAGE_NORMAL = 3;
constexpr uint8_t D3DDECLUSAGE_PSIZE = 4;
constexpr uint8_t D3DDECLUSAGE_TEXCOORD = 5;
constexpr uint8_t D3DDECLUSAGE_TANGENT = 6;
constexpr uint8_t D3DDECLUSAGE_BINORMAL = 7;
// A position already in screen space, the counterpart of D3DFVF_XYZRHW.
constexpr uint8_t D3DDECLUSAGE_POSITIONT = 9;
constexpr uint8_t D3DDECLUSAGE_COLOR = 10;

// ---- Lights
constexpr uint32_t D3DLIGHT_POINT = 1;
constexpr uint32_t D3DLIGHT_SPOT = 2;
// Has a direction but no position, so range and attenuation do not apply to it.
constexpr uint32_t D3DLIGHT_DIRECTIONAL = 3;

}  // namespace gfx
