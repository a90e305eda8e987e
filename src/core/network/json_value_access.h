#pragma once

// The reading side of JsonValue, for the JSON sources alone: it pulls simdjson in.
#include "core/network/json_read.h"

#include <simdjson.h>

#include <cstring>

namespace velmora {

struct JsonValue::Document {
    simdjson::dom::document document;
};

struct JsonValue::Access {
    static simdjson::dom::element element(const JsonValue &value)
    {
        simdjson::dom::element element;
        std::memcpy(static_cast<void *>(&element), value.m_element, sizeof element);
        return element;
    }
    // `element` lies in `document`.
    static JsonValue make(const std::shared_ptr<const Document> &document, simdjson::dom::element element)
    {
        JsonValue value(document);
        std::memcpy(value.m_element, static_cast<const void *>(&element), sizeof element);
        return value;
    }
    static const std::shared_ptr<const Document> &document(const JsonValue &value) { return value.m_document; }
};

static_assert(sizeof(simdjson::dom::element) == sizeof(JsonValue::Access *) * 2);
static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);

namespace JsonRead {

// As Json names the kind of an element.
const char *kindName(simdjson::dom::element element);

} // namespace JsonRead

} // namespace velmora
