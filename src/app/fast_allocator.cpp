// Built into the programs that link mimalloc (see brellow_use_fast_allocator in
// cmake/Dependencies.cmake), never into the libraries or the sanitized builds.
#include <mimalloc.h>

namespace {

// Memory freed after a scene change goes back to the system at once rather than after a delay, so
// that the next scene's pages don't stack on the last one's at the peak.
[[maybe_unused]] const bool kReturnsFreedMemoryAtOnce = [] {
    mi_option_set(mi_option_decommit_delay, 0);
    mi_option_set(mi_option_segment_decommit_delay, 0);
    return true;
}();

} // namespace
