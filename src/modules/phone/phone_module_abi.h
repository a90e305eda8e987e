#pragma once

// The table the phone-number module hands to the application. Plain C types only: the module
// and the library that opens it need not agree on anything but this file.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Raised on every change of this file: a module of another build is refused.
#define VELMORA_PHONE_ABI_VERSION 1u

struct VelmoraParsedPhone {
    int callingCode;
    char region[8];    // ISO 3166 two-letter code, or "001" for non-geographic numbers
    char national[32]; // the national significant number, digits
};

struct VelmoraPhoneApi {
    // 1 and out filled when input parses as a number of region; region null: an international
    // number ("+" and digits). 0 when it does not parse or does not fit out.
    int (*parse)(const char *input, const char *region, VelmoraParsedPhone *out);
    // The digits and "+" of typed through an as-you-type formatter of no region. Writes at most
    // capacity bytes with the closing NUL and returns the whole length without it, as snprintf.
    size_t (*formatAsTyped)(const char *typed, char *out, size_t capacity);
};

// The module's one export: its table, or null for another ABI version.
typedef const VelmoraPhoneApi *(*VelmoraPhoneApiEntry)(uint32_t abiVersion);
const VelmoraPhoneApi *velmora_phone_api(uint32_t abiVersion);

} // extern "C"

#define VELMORA_PHONE_API_SYMBOL "velmora_phone_api"
