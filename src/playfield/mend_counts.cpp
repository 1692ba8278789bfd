#include "playfield/mend_counts.h"

namespace nuv {

MendCounts mendCounts;

}  // namespace nuv
