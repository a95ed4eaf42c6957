// Our own declarations of the Wintab interface: records, constants and entry-point signatures (ANSI
// variants). Shared by the plug-in and the simulated driver. Windows types only; no code.
#pragma once

#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "wintab/info_items.h"
#include "wintab/packet_fields.h"

using HCTX = HANDLE;
using FIX32 = uint32_t; // 16.16 fixed point

// An axis as the driver describes it: a raw range, its units and a resolution in 16.16 fixed point
// (FIX32), so a resolution of 1000 is stored as 1000 × 65536. Four 32-bit fields with no padding
// between them.
struct AXIS {
    LONG axMin;
    LONG axMax;
    UINT axUnits;
    FIX32 axResolution;
};
// These records are read straight from the driver's bytes, so their sizes are pinned here: a
// compiler that padded or widened a field fails the build instead of misreading every later field.
static_assert(sizeof(AXIS) == 16);

// Three int words that a packet carries in this order: azimuth, altitude, twist. The call text
// prints the first two as they are and the twist as tenths of a degree, so 3599 reads 359.9.
struct ORIENTATION {
    int orAzimuth;
    int orAltitude;
    int orTwist;
};
// 12 bytes: three 4-byte ints with nothing between them.
static_assert(sizeof(ORIENTATION) == 12);

// The byte length of lcName, and the reason the first word field, lcOptions, sits at offset 40.
inline constexpr int context_name_size = 40;

// The fields of LOGCONTEXTA after lcName, in record order, as (type, name): each one 32-bit word. The record and
// every table of its fields (the simulated driver's profile keys, say) are made from this one list.
#define WINTAB_CONTEXT_WORD_FIELDS(X)                                                                        \
    X(UINT, lcOptions)                                                                                       \
    X(UINT, lcStatus)                                                                                        \
    X(UINT, lcLocks)                                                                                         \
    X(UINT, lcMsgBase)                                                                                       \
    X(UINT, lcDevice)                                                                                        \
    X(UINT, lcPktRate)                                                                                       \
    X(WTPKT, lcPktData)                                                                                      \
    X(WTPKT, lcPktMode)                                                                                      \
    X(WTPKT, lcMoveMask)                                                                                     \
    X(DWORD, lcBtnDnMask)                                                                                    \
    X(DWORD, lcBtnUpMask)                                                                                    \
    X(LONG, lcInOrgX)                                                                                        \
    X(LONG, lcInOrgY)                                                                                        \
    X(LONG, lcInOrgZ)                                                                                        \
    X(LONG, lcInExtX)                                                                                        \
    X(LONG, lcInExtY)                                                                                        \
    X(LONG, lcInExtZ)                                                                                        \
    X(LONG, lcOutOrgX)                                                                                       \
    X(LONG, lcOutOrgY)                                                                                       \
    X(LONG, lcOutOrgZ)                                                                                       \
    X(LONG, lcOutExtX)                                                                                       \
    X(LONG, lcOutExtY)                                                                                       \
    X(LONG, lcOutExtZ)                                                                                       \
    X(FIX32, lcSensX)                                                                                        \
    X(FIX32, lcSensY)                                                                                        \
    X(FIX32, lcSensZ)                                                                                        \
    X(BOOL, lcSysMode)                                                                                       \
    X(int, lcSysOrgX)                                                                                        \
    X(int, lcSysOrgY)                                                                                        \
    X(int, lcSysExtX)                                                                                        \
    X(int, lcSysExtY)                                                                                        \
    X(FIX32, lcSysSensX)                                                                                     \
    X(FIX32, lcSysSensY)

// The context record passed to WTOpenA. It holds the 40-byte name, then the 33 word fields of
// WINTAB_CONTEXT_WORD_FIELDS in list order, four bytes each, so the record packs to 40 + 33 × 4 =
// 172 bytes with no padding.
struct LOGCONTEXTA {
    char lcName[context_name_size];
// Each (type, name) pair becomes one member. Adding, removing or reordering a field in the list
// changes this record and every table built from the same list together.
#define WINTAB_CONTEXT_FIELD(type, name) type name;
    WINTAB_CONTEXT_WORD_FIELDS(WINTAB_CONTEXT_FIELD)
#undef WINTAB_CONTEXT_FIELD
};
static_assert(sizeof(LOGCONTEXTA) == 172);
// Offsets at the boundaries between groups of fields. Each is 40 plus four times the field's place
// in the list, counting from 0: lcSensX, the 24th word, lands at 40 + 23 × 4 = 132. A field
// inserted into the list moves every later assertion.
static_assert(offsetof(LOGCONTEXTA, lcOptions) == 40);
static_assert(offsetof(LOGCONTEXTA, lcPktData) == 64);
static_assert(offsetof(LOGCONTEXTA, lcBtnDnMask) == 76);
static_assert(offsetof(LOGCONTEXTA, lcInOrgX) == 84);
static_assert(offsetof(LOGCONTEXTA, lcOutOrgX) == 108);
static_assert(offsetof(LOGCONTEXTA, lcSensX) == 132);
static_assert(offsetof(LOGCONTEXTA, lcSysMode) == 144);
static_assert(offsetof(LOGCONTEXTA, lcSysOrgX) == 148);
static_assert(offsetof(LOGCONTEXTA, lcSysSensX) == 164);

// Messages.
inline constexpr UINT WT_DEFBASE = 0x7FF0;
// The packet message at the default base: WT_DEFBASE plus offset 0, which is 0x7FF0.
inline constexpr UINT WT_PACKET = WT_DEFBASE + 0;

// Every Wintab entry point used, as (result, name, parameters), ANSI variants. The plug-in's entry-point
// record, its binding by name and its presence checks, and the simulated driver's declarations and exports
// (sim/wintab_sim/CMakeLists.txt reads the names from here) are all made from this one list.
#define WINTAB_ENTRY_POINTS(X)                                                                               \
    X(UINT, WTInfoA, (UINT category, UINT index, LPVOID output))                                             \
    X(HCTX, WTOpenA, (HWND window, LOGCONTEXTA * context, BOOL enable))                                      \
    X(BOOL, WTClose, (HCTX context))                                                                         \
    X(int, WTPacketsGet, (HCTX context, int max_packets, LPVOID packets))                                    \
    X(BOOL, WTPacket, (HCTX context, UINT serial, LPVOID packet))                                            \
    X(BOOL, WTEnable, (HCTX context, BOOL enable))                                                           \
    X(BOOL, WTOverlap, (HCTX context, BOOL to_top))                                                          \
    X(int, WTQueueSizeGet, (HCTX context))                                                                   \
    X(BOOL, WTQueueSizeSet, (HCTX context, int packets))

// The entry points' pointer types: WTInfoA_t and so on.
#define WINTAB_ENTRY_POINT_TYPE(result, name, parameters) using name##_t = result(WINAPI*) parameters;
// Each entry of WINTAB_ENTRY_POINTS becomes a pointer type named after the entry point with _t and
// using the WINAPI calling convention. lookup_entry_point casts each export found by name to this
// type, so a wrong parameter list here is not caught at compile time. On 32-bit Windows a wrong
// convention would unbalance the stack on every call.
WINTAB_ENTRY_POINTS(WINTAB_ENTRY_POINT_TYPE)
#undef WINTAB_ENTRY_POINT_TYPE
