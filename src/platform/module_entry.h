#pragma once

// Marks a module's entry, the one function the program looks up in it.
#ifdef _WIN32
#define QUILLMARK_MODULE_ENTRY extern "C" __declspec(dllexport)
#else
#define QUILLMARK_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#endif
