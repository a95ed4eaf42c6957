// The default contexts the driver answers (WTI_DEFCONTEXT, WTI_DEFSYSCTX): derive_default_context
// (sim_driver.h) makes them from device 0's axes and the desktop, then applies the profile's field overrides.
// Which LOGCONTEXTA fields a profile may override is this table, shared with the profile parser.
#pragma once

#include <cstddef>

#include "wintab_sim/sim_driver.h"

struct ContextField {
    const char* name;
    int offset;
};

#define CONTEXT_FIELD(name)                                                                                  \
    { #name, int(offsetof(LOGCONTEXTA, name)) }
// lcName first: the only text field. Every other field is one 32-bit word.
#define CONTEXT_WORD_FIELD(type, name) CONTEXT_FIELD(name),
inline constexpr ContextField context_fields[] = {CONTEXT_FIELD(lcName),
                                                  WINTAB_CONTEXT_WORD_FIELDS(CONTEXT_WORD_FIELD)};
#undef CONTEXT_WORD_FIELD
#undef CONTEXT_FIELD
inline constexpr int context_field_count = int(sizeof(context_fields) / sizeof(context_fields[0]));
inline constexpr int context_name_field = 0;
// ContextProfile::override_mask has a bit for each field.
static_assert(context_field_count == 34 && context_field_count <= 64);

// The bytes field `index` takes in a LOGCONTEXTA.
constexpr int context_field_size(int index) {
    return index == context_name_field ? context_name_size : 4;
}
