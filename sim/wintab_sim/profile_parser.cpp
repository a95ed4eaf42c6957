// The profile: what the simulated driver answers and how it behaves. Parsed from `key = value` lines; see
// sim/README.md for every key. Each section's keys are a table. A parse either succeeds whole or leaves an error
// naming the line.
#include <cstddef>
#include <cstring>

#include "wintab_sim/default_context.h"

// The profile in effect; DllMain and sim_reset fill it with the built-in profile, and
// sim_load_profile replaces it only after a whole parse succeeds.
Profile active_profile;

// The built-in profile, parsed by make_default_profile and by an 'include default' line. It must
// never contain an 'include default' line itself, or parse_profile would recurse on it. Keys it
// leaves out keep the zeroed values from make_empty_profile.
const char default_profile_text[] = R"(# Built-in profile: one rich pen tablet with three cursors.
interface.id = KUMO Simulated Wintab
interface.spec_version = 0x0104
interface.impl_version = 0x010A
interface.devices = 1
interface.cursors = 3
interface.contexts = 16
interface.context_options = 0xC00F
device.0.name = KUMO Simulated Pen Tablet
device.0.hardware = 0x0004
device.0.first_cursor = 0
device.0.cursor_types = 3
device.0.x = 0 44799 2 0x07D00000
device.0.y = 0 27999 2 0x07D00000
device.0.z = -1023 1023 2 0x07D00000
device.0.pressure = 0 1023 0 0
device.0.tangent = 0 0 0 0
device.0.orientation = 0 3599 3 0x0E100000 | -900 900 3 0x0E100000 | 0 3599 3 0x0E100000
cursor.0.name = Pressure Stylus
cursor.0.active = 1
cursor.0.packet_data = 0x17FF
cursor.0.buttons = 3
cursor.0.pressure_button = 0
cursor.0.tangent_button = 0
cursor.0.capabilities = 0x0001
cursor.0.mode = 0
cursor.1.name = Eraser
cursor.1.active = 1
cursor.1.packet_data = 0x17FF
cursor.1.buttons = 3
cursor.1.pressure_button = 0
cursor.1.tangent_button = 0
cursor.1.capabilities = 0x0005
cursor.1.mode = 1
cursor.2.name = Puck
cursor.2.active = 0
cursor.2.packet_data = 0x23FF
cursor.2.buttons = 16
cursor.2.capabilities = 0x0000
cursor.2.mode = 2
)";

namespace {

// A piece of the line being parsed.
struct Token {
    // Points into the text being parsed and is not NUL-terminated, so it is compared with token_is
    // and never with strcmp.
    const char* begin;
    int length;
};

// Matches only exactly: the same length and the same bytes. So "id" does not match the first two
// bytes of a longer token, and an empty token never matches a nonempty word.
int token_is(const Token& token, const char* word) {
    int length = int(strlen(word));
    return token.length == length && memcmp(token.begin, word, length) == 0;
}

// The virtual tablet for users is these sources built with KUMO_SIM_USER_BUILD: some driver keys refused.
#ifdef KUMO_SIM_USER_BUILD
constexpr int users_build = 1;
#else
// A compile-time constant, so the driver key table and the error texts of the users' build are
// chosen at compile time.
constexpr int users_build = 0;
#endif

// Held as int64_t so that every signed 32-bit value and every unsigned word fits. When stored as
// uint32_t, -1 and 4294967295 both become 0xFFFFFFFF.
constexpr int64_t int32_lowest = -2147483648LL;
constexpr int64_t int32_highest = 2147483647LL;
constexpr int64_t uint32_highest = 4294967295LL;

// The parse in progress: its line and its value text.
struct LineParse {
    // line counts from 1 over every physical line of the text. key and value are already trimmed
    // of blanks and tabs.
    int line;
    Token key;
    Token value;
};

// Records the error with the offending text and always returns 0, so a caller can write `return
// fail(...)` as its failed result.
int fail(const LineParse& parse, const char* expected, const Token& found) {
    set_error(parse.line, expected, found.begin, found.length);
    return 0;
}

// The exact, case-sensitive word 'unanswered' marks a value the driver will not answer. Each
// reader checks for it before parsing a number, so it is never reported as a bad number.
int value_is_unanswered(const LineParse& parse) {
    return token_is(parse.value, "unanswered");
}

// The whole value is one number within [lowest, highest].
int read_single_number(const LineParse& parse, int64_t lowest, int64_t highest, const char* expected,
                       int64_t& out) {
    // The number must use up the whole value, so "12 3" or "12x" fail. It must also lie within the
    // bounds: with 0..255, "256" fails and the whole value is quoted in the error.
    const char* cursor = parse.value.begin;
    const char* end = parse.value.begin + parse.value.length;
    if (!read_number(cursor, end, out) || cursor != end || out < lowest || out > highest)
        return fail(parse, expected, parse.value);
    return 1;
}

// The numbers a key takes, and what its error says otherwise.
struct NumberRange {
    int64_t lowest;
    int64_t highest;
    const char* expected;
};
// Accepts -2147483648..4294967295, both the signed and the unsigned spelling of a 32-bit word.
// read_answered_value keeps only the low word, so -1 is stored as 0xFFFFFFFF.
constexpr NumberRange any_word = {int32_lowest, uint32_highest, "a 32-bit number or 'unanswered' expected"};
constexpr NumberRange version_word = {0, 0xFFFF, "a version word 0..0xFFFF or 'unanswered' expected"};
constexpr NumberRange byte_number = {0, 255, "a number from 0 to 255 or 'unanswered' expected"};
constexpr NumberRange flag_number = {0, 1, "0, 1 or 'unanswered' expected"};

// On 'unanswered' only the flag is cleared and value keeps what it held. On a failed number, out
// is left untouched.
int read_answered_value(const LineParse& parse, const NumberRange& range, AnsweredValue& out) {
    if (value_is_unanswered(parse)) {
        out.answered = 0;
        return 1;
    }
    int64_t number = 0;
    if (!read_single_number(parse, range.lowest, range.highest, range.expected, number))
        return 0;
    out.answered = 1;
    out.value = uint32_t(number);
    return 1;
}

// A negative length from utf8_to_cp932 counts as failure; length then holds that negative value
// and the whole value is quoted in the error.
int read_text(const LineParse& parse, int capacity, char* out, int& length) {
    length = utf8_to_cp932(parse.value.begin, parse.value.length, out, capacity);
    if (length < 0)
        return fail(parse,
                    "a UTF-8 text whose characters code page 932 has, of at most 255 bytes in code page 932, "
                    "expected",
                    parse.value);
    return 1;
}

// The line is kept because check_name_lengths runs only after every line is parsed, yet must still
// report the line of an overlong name.
int read_name(const LineParse& parse, AnsweredName& out) {
    if (value_is_unanswered(parse)) {
        out.answered = 0;
        return 1;
    }
    if (!read_text(parse, name_capacity, out.text, out.length))
        return 0;
    out.answered = 1;
    out.line = parse.line;
    return 1;
}

// MIN MAX UNITS RESOLUTION from `cursor`, which advances past them.
int read_axis_numbers(const LineParse& parse, const char*& cursor, const char* end, AXIS& out) {
    // Each number must be followed by the end, a blank or '|'. So "5x" fails, while "5|" leaves
    // the '|' for read_orientation. An error quotes the text from the failing number to the end of
    // the value. For example, "0 44799 2 0x07D00000" gives axMin 0, axMax 44799, axUnits 2, and
    // axResolution set to the fourth number's raw 32-bit word.
    static constexpr const char* expected =
        "an axis 'MIN MAX UNITS RESOLUTION' (four 32-bit numbers) expected";
    static constexpr int axis_numbers = 4;
    int64_t numbers[axis_numbers] = {};
    for (int i = 0; i < axis_numbers; ++i) {
        cursor = skip_blanks(cursor, end);
        const char* start = cursor;
        // The bounds are signed; units and resolution are unsigned words, written either way.
        int64_t highest = i < 2 ? int32_highest : uint32_highest;
        if (!read_number(cursor, end, numbers[i]) || numbers[i] < int32_lowest || numbers[i] > highest ||
            (cursor < end && *cursor != ' ' && *cursor != '\t' && *cursor != '|'))
            return fail(parse, expected, Token{start, int(end - start)});
    }
    // out is written only after all four numbers are read, so a failed axis leaves it unchanged.
    out.axMin = LONG(numbers[0]);
    out.axMax = LONG(numbers[1]);
    out.axUnits = UINT(uint32_t(numbers[2]));
    out.axResolution = FIX32(uint32_t(numbers[3]));
    // Trailing blanks are skipped here so the caller sees a '|' or the end directly.
    cursor = skip_blanks(cursor, end);
    return 1;
}

// Anything left after the four numbers, such as a fifth number, fails the line.
int read_axis(const LineParse& parse, AnsweredAxis& out) {
    if (value_is_unanswered(parse)) {
        out.answered = 0;
        return 1;
    }
    const char* cursor = parse.value.begin;
    const char* end = parse.value.begin + parse.value.length;
    if (!read_axis_numbers(parse, cursor, end, out.axis))
        return 0;
    if (cursor != end)
        return fail(parse, "the end of the line after the axis's four numbers expected",
                    Token{cursor, int(end - cursor)});
    out.answered = 1;
    return 1;
}

// Three axes separated by '|'. Blanks around each '|' are allowed because read_axis_numbers skips
// blanks before and after each axis. If the second or third axis fails, the earlier axes in
// device.orientation are already overwritten, but the whole parse fails anyway.
int read_orientation(const LineParse& parse, DeviceProfile& device) {
    if (value_is_unanswered(parse)) {
        device.orientation_answered = 0;
        return 1;
    }
    const char* cursor = parse.value.begin;
    const char* end = parse.value.begin + parse.value.length;
    for (int i = 0; i < 3; ++i) {
        if (!read_axis_numbers(parse, cursor, end, device.orientation[i]))
            return 0;
        if (i < 2) {
            if (cursor == end || *cursor != '|')
                return fail(parse, "'|' between the azimuth, altitude and twist axes expected",
                            Token{cursor, int(end - cursor)});
            ++cursor;
        }
    }
    if (cursor != end)
        return fail(parse, "the end of the line after the twist axis expected",
                    Token{cursor, int(end - cursor)});
    device.orientation_answered = 1;
    return 1;
}

// A decimal index below `count` in the key's second part: digits only.
int read_index(const LineParse& parse, const Token& token, int count, const char* expected, int& out) {
    // At most four digits, so the number cannot overflow an int before it is compared with count.
    // With count 4, "3" is read as 3, "03" also gives 3, and "4", "", "-1" and "+1" fail.
    static constexpr int longest_index = 4;
    if (token.length == 0 || token.length > longest_index)
        return fail(parse, expected, token);
    int number = 0;
    for (int i = 0; i < token.length; ++i) {
        if (token.begin[i] < '0' || token.begin[i] > '9')
            return fail(parse, expected, token);
        number = number * 10 + (token.begin[i] - '0');
    }
    if (number >= count)
        return fail(parse, expected, token);
    out = number;
    return 1;
}

// An error that lists a section's keys: `before`, the names joined by ", ", then `after`.
struct KeyListMessage {
    // Callers zero-initialise it, so the text is terminated even before the first append.
    char text[error_capacity];
    int length;
};

void message_append(KeyListMessage& message, const char* text) {
    // Copies what fits and keeps one byte for the terminator. Once the message is full, later
    // appends copy nothing, so a long key list is cut short rather than overflowing.
    const int room = error_capacity - 1 - message.length;
    const int length = int(strlen(text)) < room ? int(strlen(text)) : room;
    memcpy(message.text + message.length, text, length);
    message.length += length;
    message.text[message.length] = 0;
}

// The separator goes only before entries after the first, giving "a, b, c".
void message_append_key(KeyListMessage& message, int index, const char* name) {
    if (index > 0)
        message_append(message, ", ");
    message_append(message, name);
}

// ---- Keys of the interface, device and cursor sections

enum ItemKind { item_name, item_number, item_axis, item_orientation };

// A key, what it holds and where in its section's record (Profile, DeviceProfile or CursorProfile).
struct ItemKey {
    // offset is a byte offset into the section's record, and kind decides which type field_at
    // reads there. The kind and the field must agree, or the reader writes the wrong type into
    // that memory.
    const char* name;
    ItemKind kind;
    int offset;
    const NumberRange* range; // item_number
};

// Takes the offset from the record's own layout, so moving a field in the record needs no change
// here.
#define ITEM_KEY(name, kind, record, field, range)                                                           \
    { name, kind, int(offsetof(record, field)), range }
constexpr ItemKey interface_keys[] = {
    ITEM_KEY("id", item_name, Profile, interface_id, nullptr),
    ITEM_KEY("spec_version", item_number, Profile, spec_version, &version_word),
    ITEM_KEY("impl_version", item_number, Profile, impl_version, &version_word),
    ITEM_KEY("devices", item_number, Profile, device_count, &any_word),
    ITEM_KEY("cursors", item_number, Profile, cursor_count, &any_word),
    ITEM_KEY("contexts", item_number, Profile, context_count, &any_word),
    ITEM_KEY("context_options", item_number, Profile, context_options, &any_word),
};
// orientation: the whole record, whose orientation_answered and three axes it sets.
constexpr ItemKey device_keys[] = {
    ITEM_KEY("name", item_name, DeviceProfile, name, nullptr),
    ITEM_KEY("hardware", item_number, DeviceProfile, hardware, &any_word),
    ITEM_KEY("first_cursor", item_number, DeviceProfile, first_cursor, &any_word),
    ITEM_KEY("cursor_types", item_number, DeviceProfile, cursor_types, &any_word),
    ITEM_KEY("x", item_axis, DeviceProfile, x, nullptr),
    ITEM_KEY("y", item_axis, DeviceProfile, y, nullptr),
    ITEM_KEY("z", item_axis, DeviceProfile, z, nullptr),
    ITEM_KEY("pressure", item_axis, DeviceProfile, pressure, nullptr),
    ITEM_KEY("tangent", item_axis, DeviceProfile, tangent, nullptr),
    {"orientation", item_orientation, 0, nullptr},
};
constexpr ItemKey cursor_keys[] = {
    ITEM_KEY("name", item_name, CursorProfile, name, nullptr),
    ITEM_KEY("active", item_number, CursorProfile, active, &flag_number),
    ITEM_KEY("packet_data", item_number, CursorProfile, packet_data, &any_word),
    ITEM_KEY("buttons", item_number, CursorProfile, buttons, &byte_number),
    ITEM_KEY("pressure_button", item_number, CursorProfile, pressure_button, &byte_number),
    ITEM_KEY("tangent_button", item_number, CursorProfile, tangent_button, &byte_number),
    ITEM_KEY("capabilities", item_number, CursorProfile, capabilities, &any_word),
    ITEM_KEY("mode", item_number, CursorProfile, mode, &any_word),
};
#undef ITEM_KEY

struct ItemSection {
    const char* key_kind; // "an interface key": how the error names a key of the section
    const ItemKey* keys;
    int key_count;
};
// The count is deduced from the array, so key_count always matches the table.
template <int count> constexpr ItemSection item_section(const char* key_kind, const ItemKey (&keys)[count]) {
    return ItemSection{key_kind, keys, count};
}
constexpr ItemSection interface_section = item_section("an interface key", interface_keys);
constexpr ItemSection device_section = item_section("a device key", device_keys);
constexpr ItemSection cursor_section = item_section("a cursor key", cursor_keys);

// Reinterprets the bytes at offset in record as a Field. Only parse_item_key calls it, with the
// type its ItemKind names.
template <typename Field> Field& field_at(void* record, int offset) {
    return *reinterpret_cast<Field*>(static_cast<char*>(record) + offset);
}

// The value of key `item` of `section` into `record`, the section's record.
int parse_item_key(const LineParse& parse, const ItemSection& section, const Token& item, void* record) {
    for (int i = 0; i < section.key_count; ++i) {
        const ItemKey& key = section.keys[i];
        if (!token_is(item, key.name))
            continue;
        switch (key.kind) {
        case item_name:
            return read_name(parse, field_at<AnsweredName>(record, key.offset));
        case item_number:
            return read_answered_value(parse, *key.range, field_at<AnsweredValue>(record, key.offset));
        case item_axis:
            return read_axis(parse, field_at<AnsweredAxis>(record, key.offset));
        case item_orientation:
            return read_orientation(parse, field_at<DeviceProfile>(record, key.offset));
        }
    }
    KeyListMessage message = {};
    message_append(message, section.key_kind);
    message_append(message, " (");
    for (int i = 0; i < section.key_count; ++i)
        message_append_key(message, i, section.keys[i].name);
    message_append(message, ") expected");
    return fail(parse, message.text, parse.key);
}

// Two parts, as in context.system, take only 'answered' or 'unanswered'. Three parts name a field
// listed in context_fields. Setting a field does not change unanswered.
int parse_context_key(const LineParse& parse, const Token* parts, int part_count, ContextProfile& context) {
    if (part_count == 2) {
        if (token_is(parse.value, "unanswered")) {
            context.unanswered = 1;
            return 1;
        }
        if (token_is(parse.value, "answered")) {
            context.unanswered = 0;
            return 1;
        }
        return fail(parse, "'unanswered' or 'answered' expected", parse.value);
    }
    for (int i = 0; i < context_field_count; ++i) {
        if (!token_is(parts[2], context_fields[i].name))
            continue;
        // The field is found through its context_fields offset inside overrides, and bit i of
        // override_mask records that it was given.
        char* field = reinterpret_cast<char*>(&context.overrides) + context_fields[i].offset;
        if (i == context_name_field) {
            // Converted into a zeroed local buffer first, so a failed conversion leaves the
            // override as it was. The whole buffer is then copied, so the bytes after the
            // converted text stay zero.
            char name[context_name_size] = {};
            if (utf8_to_cp932(parse.value.begin, parse.value.length, name, context_name_size) < 0)
                return fail(parse, "a context name of at most 39 bytes in code page 932 expected",
                            parse.value);
            memcpy(field, name, context_name_size);
        } else {
            int64_t number = 0;
            if (!read_single_number(parse, int32_lowest, uint32_highest, "a 32-bit number expected", number))
                return 0;
            // A signed value is stored as its 32-bit pattern: -1 becomes 0xFFFFFFFF.
            uint32_t word = uint32_t(number);
            memcpy(field, &word, sizeof(word));
        }
        context.override_mask |= uint64_t(1) << i;
        return 1;
    }
    return fail(parse, "a LOGCONTEXTA field name (lcName, lcOptions, ... lcSysSensY) expected", parts[2]);
}

// ---- Keys of the driver section

enum DriverKind {
    driver_switch,          // off_word or on_word: 0 or 1
    driver_number,          // lowest..highest
    driver_count_or_number, // off_word ("count"): the real count; a number: that result whatever is copied
    driver_never_or_count,  // off_word ("never"): never_fail; a count lowest..highest
};

// What the virtual tablet for users makes of a key. It keeps the Wintab contract: WTQueueSizeGet answers,
// names fit an 80-byte buffer, and the switches that make the driver misbehave are not there (their names not
// even in its file). Refusing to open and a queue limit are what a real driver may do.
enum UsersBuild {
    users_same,              // read as in the test build
    users_well_behaved_only, // the key may be written, but only with its off_word
    users_refused,           // no such key
};

struct DriverKey {
    const char* name;
    DriverKind kind;
    // Pointer to the int in DriverSwitches that this key sets. lowest and highest apply only to
    // kinds that read a number.
    int DriverSwitches::*field;
    const char* off_word;
    const char* on_word;
    int64_t lowest;
    int64_t highest;
    const char* expected;
    UsersBuild users;
    const char* users_expected; // users_well_behaved_only: the error for any other value
};

// In the order the error lists them.
constexpr DriverKey all_driver_keys[] = {
    {"open", driver_switch, &DriverSwitches::refuse_open, "accept", "refuse", 0, 0,
     "'accept' or 'refuse' expected", users_same, nullptr},
    {"queue_limit", driver_number, &DriverSwitches::queue_limit, nullptr, nullptr, 0, queue_capacity,
     "a queue limit from 0 to 1024 expected", users_same, nullptr},
    {"queue_get", driver_switch, &DriverSwitches::queue_get_zero, "answer", "zero", 0, 0,
     "'answer' or 'zero' expected", users_well_behaved_only,
     "'answer' expected (the virtual tablet always answers WTQueueSizeGet)"},
    {"name_overrun", driver_switch, &DriverSwitches::name_overrun, "0", "1", 0, 0, "0 or 1 expected",
     users_well_behaved_only, "0 expected (the virtual tablet's names fit 79 bytes)"},
    {"packets_get_extra", driver_number, &DriverSwitches::packets_get_extra, nullptr, nullptr, 0, 1000000,
     "a number from 0 to 1000000 expected", users_refused, nullptr},
    {"packets_get_result", driver_count_or_number, &DriverSwitches::packets_get_result, "count", nullptr,
     int32_lowest, int32_highest, "'count' or a 32-bit signed number expected", users_refused, nullptr},
    {"packet_result", driver_switch, &DriverSwitches::packet_result_count, "true", "count", 0, 0,
     "'true' or 'count' expected", users_refused, nullptr},
    {"open_fail_after", driver_never_or_count, &DriverSwitches::open_fail_after, "never", nullptr, 0,
     int32_highest, "'never' or a count of 0 or more expected", users_refused, nullptr},
    {"window", driver_switch, &DriverSwitches::quiet_window, "told", "quiet", 0, 0,
     "'told' or 'quiet' expected", users_refused, nullptr},
    {"messages", driver_switch, &DriverSwitches::posts_no_message, "post", "none", 0, 0,
     "'post' or 'none' expected", users_refused, nullptr},
    {"answer_extra", driver_number, &DriverSwitches::answer_extra, nullptr, nullptr, 0, answer_extra_limit,
     "a number of bytes from 0 to 4096 expected", users_refused, nullptr},
};

// The keys of this build, picked at compile time: the refused ones leave no trace in the users' file.
constexpr int in_this_build(const DriverKey& key) {
    // In the test build every key is kept. In the users' build only users_refused keys are
    // dropped, so their names appear in no table or message there.
    return !users_build || key.users != users_refused;
}
// Evaluated at compile time so DriverKeyTable can size its array exactly.
constexpr int driver_key_count = [] {
    int count = 0;
    for (const DriverKey& key : all_driver_keys)
        count += in_this_build(key);
    return count;
}();
struct DriverKeyTable {
    DriverKey keys[driver_key_count];
};
// Copies the kept keys in their all_driver_keys order, which is the order the unknown-key error
// lists them.
constexpr DriverKeyTable driver_keys = [] {
    DriverKeyTable table{};
    int count = 0;
    for (const DriverKey& key : all_driver_keys)
        if (in_this_build(key))
            table.keys[count++] = key;
    return table;
}();

int read_driver_value(const LineParse& parse, const DriverKey& key, DriverSwitches& driver) {
    // In the users' build, a key that may only be written with its off_word accepts nothing else
    // and leaves the field as it is.
    int& field = driver.*key.field;
    if (users_build && key.users == users_well_behaved_only)
        return token_is(parse.value, key.off_word) ? 1 : fail(parse, key.users_expected, parse.value);
    if (key.kind == driver_switch) {
        if (!token_is(parse.value, key.off_word) && !token_is(parse.value, key.on_word))
            return fail(parse, key.expected, parse.value);
        // For a switch, on_word stores 1 and off_word stores 0. For example, "open = refuse" sets
        // refuse_open to 1.
        field = token_is(parse.value, key.on_word);
        return 1;
    }
    if (key.kind == driver_count_or_number && token_is(parse.value, key.off_word)) {
        // 'count' clears the fixed flag and leaves packets_get_result as it was. A number sets the
        // flag and the value together.
        driver.packets_get_result_fixed = 0;
        return 1;
    }
    if (key.kind == driver_never_or_count && token_is(parse.value, key.off_word)) {
        // 'never' stores never_fail; any other value must be a count from 0 to int32_highest.
        field = never_fail;
        return 1;
    }
    int64_t number = 0;
    if (!read_single_number(parse, key.lowest, key.highest, key.expected, number))
        return 0;
    if (key.kind == driver_count_or_number)
        driver.packets_get_result_fixed = 1;
    field = int(number);
    return 1;
}

// An unknown key gets an error listing the keys of this build. The users' build adds that it has
// no switch that makes it misbehave.
int parse_driver_key(const LineParse& parse, const Token& item, DriverSwitches& driver) {
    for (const DriverKey& key : driver_keys.keys)
        if (token_is(item, key.name))
            return read_driver_value(parse, key, driver);
    KeyListMessage message = {};
    message_append(message, users_build ? "a driver key of the virtual tablet (" : "a driver key (");
    for (int i = 0; i < driver_key_count; ++i)
        message_append_key(message, i, driver_keys.keys[i].name);
    message_append(message,
                   users_build ? "; it has no switch that makes it misbehave) expected" : ") expected");
    return fail(parse, message.text, parse.key);
}

constexpr int max_key_parts = 4;

// Splits the key at each '.', and empty parts are kept. So "cursor..name" gives an empty index
// that read_index rejects, and a fifth part fails. "device.0.x" gives device, 0 and x, and is
// dispatched by the first part and the part count. A known section with the wrong count falls
// through to the generic error.
int parse_setting(LineParse& parse, Profile& out) {
    Token parts[max_key_parts];
    int part_count = 0;
    const char* start = parse.key.begin;
    const char* end = parse.key.begin + parse.key.length;
    for (const char* cursor = start;; ++cursor) {
        // The end check comes before the dereference, so the byte past the key is never read.
        if (cursor == end || *cursor == '.') {
            if (part_count == max_key_parts)
                return fail(parse, "a key of at most four parts expected", parse.key);
            parts[part_count++] = Token{start, int(cursor - start)};
            start = cursor + 1;
            if (cursor == end)
                break;
        }
    }
    const Token& section = parts[0];
    if (token_is(section, "interface") && part_count == 2)
        return parse_item_key(parse, interface_section, parts[1], &out);
    if (token_is(section, "driver") && part_count == 2)
        return parse_driver_key(parse, parts[1], out.driver);
    if (token_is(section, "device") && part_count == 3) {
        int index = 0;
        if (!read_index(parse, parts[1], max_devices, "a device number from 0 to 3 expected", index))
            return 0;
        return parse_item_key(parse, device_section, parts[2], &out.devices[index]);
    }
    if (token_is(section, "cursor") && part_count == 3) {
        int index = 0;
        if (!read_index(parse, parts[1], max_cursors, "a cursor number from 0 to 15 expected", index))
            return 0;
        return parse_item_key(parse, cursor_section, parts[2], &out.cursors[index]);
    }
    if (token_is(section, "context") && (part_count == 2 || part_count == 3)) {
        if (token_is(parts[1], "digitizing"))
            return parse_context_key(parse, parts, part_count, out.digitizing);
        if (token_is(parts[1], "system"))
            return parse_context_key(parse, parts, part_count, out.system);
        return fail(parse, "'context.digitizing' or 'context.system' expected", parse.key);
    }
    return fail(parse,
                "a key interface.ITEM, device.D.ITEM, cursor.C.ITEM, context.digitizing[.FIELD], "
                "context.system[.FIELD] or driver.ITEM expected",
                parse.key);
}

// Leading blanks go through skip_blanks. Only trailing spaces and tabs are removed; '\r' is
// dropped earlier by parse_profile.
Token trimmed(const char* begin, const char* end) {
    begin = skip_blanks(begin, end);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return Token{begin, int(end - begin)};
}

// Names longer than an 80-byte buffer holds are refused unless driver.name_overrun asks for them.
int check_name_lengths(const Profile& profile) {
    const AnsweredName* names[1 + max_devices + max_cursors];
    int count = 0;
    names[count++] = &profile.interface_id;
    for (const DeviceProfile& device : profile.devices)
        names[count++] = &device.name;
    for (const CursorProfile& cursor : profile.cursors)
        names[count++] = &cursor.name;
    for (int i = 0; i < count; ++i) {
        if (names[i]->answered && names[i]->length > polite_name_length && !profile.driver.name_overrun) {
            set_error(names[i]->line,
                      users_build
                          ? "a name of at most 79 bytes in code page 932 expected"
                          : "a name of at most 79 bytes in code page 932 expected (driver.name_overrun = 1 "
                            "allows up to 255)",
                      names[i]->text, names[i]->length);
            return 0;
        }
    }
    return 1;
}

// Zeroes everything, so every name and value starts unanswered and both contexts start answered.
// The two driver settings whose default is not zero are then set.
void make_empty_profile(Profile& out) {
    memset(&out, 0, sizeof(out));
    out.driver.queue_limit = default_queue_limit;
    out.driver.open_fail_after = never_fail;
}

} // namespace

// out is reset before anything else, so a failed parse leaves a partial profile in it;
// sim_load_profile therefore parses into a separate profile. Lines end at '\n', a '\r' before it
// is dropped, and the last line needs no newline. Blank and '#' lines still count toward line
// numbers. A '#' after a value is part of the value.
int parse_profile(const char* text, Profile& out) {
    make_empty_profile(out);
    clear_error();
    if (text == nullptr) {
        set_error(0, "a profile text expected, found a null pointer", nullptr, 0);
        return 0;
    }
    int line = 0;
    int settings_seen = 0;
    const char* cursor = text;
    while (*cursor != 0) {
        ++line;
        const char* line_end = cursor;
        while (*line_end != 0 && *line_end != '\n')
            ++line_end;
        const char* next = *line_end == '\n' ? line_end + 1 : line_end;
        const char* content_end = line_end;
        if (content_end > cursor && content_end[-1] == '\r')
            --content_end;
        Token whole = trimmed(cursor, content_end);
        cursor = next;
        if (whole.length == 0 || whole.begin[0] == '#')
            continue;
        if (token_is(whole, "include default")) {
            // The nested parse starts by emptying out, so an include after any setting would wipe
            // that setting; hence it must come first.
            if (settings_seen) {
                set_error(line, "'include default' before every setting expected", whole.begin, whole.length);
                return 0;
            }
            // The built-in text has no include line, so this never nests.
            if (!parse_profile(default_profile_text, out))
                return 0;
            settings_seen = 1;
            continue;
        }
        // The key ends at the first '=', so a value may itself contain '='.
        const char* equals = static_cast<const char*>(memchr(whole.begin, '=', whole.length));
        if (equals == nullptr) {
            set_error(line, "'key = value', 'include default' or a '#' comment expected", whole.begin,
                      whole.length);
            return 0;
        }
        LineParse parse{line, trimmed(whole.begin, equals), trimmed(equals + 1, whole.begin + whole.length)};
        if (!parse_setting(parse, out))
            return 0;
        settings_seen = 1;
    }
    return check_name_lengths(out);
}

// Nothing is answered: no device, no cursor and neither context.
void make_deviceless_profile(Profile& out) {
    make_empty_profile(out);
    out.digitizing.unanswered = 1;
    out.system.unanswered = 1;
}

// The result is ignored; the built-in text is expected to parse.
void make_default_profile(Profile& out) {
    parse_profile(default_profile_text, out);
}
