/*
 * Marks classes as exported from the engine's shared library while it is being built.
 */
#pragma once

#if defined(VELMORA_ENGINE_BUILD)
#define VELMORA_ENGINE_API __attribute__((visibility("default")))
#else
#define VELMORA_ENGINE_API
#endif
