#include "playfield/mend_counts.h"

namespace nuv {

constinit thread_local MendCounts mendCounts;

}  // namespace nuv
