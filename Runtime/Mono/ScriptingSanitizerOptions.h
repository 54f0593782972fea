#pragma once

// The AddressSanitizer options a sanitized process that embeds the scripting runtime needs
// (docs/scripting-runtime.md): no fake stack frames (the collector scans the real stacks for references),
// the runtime's own fault handlers, the slow unwinder (the runtime's frames carry no frame pointers), and
// allocation stacks of eight frames: walking thirty was most of such a process's CPU time, and a shorter
// stack can only match fewer leak suppressions. Each process returns it from its own
// __asan_default_options.
#define HALVO_SCRIPTING_ASAN_OPTIONS \
    "detect_stack_use_after_return=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0:malloc_context_size=8"
