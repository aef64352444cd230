#pragma once

#include "platform/ui/grid/GridStyles.h"

namespace kestu::session {

// The suite's grid styles: the "Windows Standard" sheets, Default for table views and Default2
// for banded table views. The session module holds them as Main_StyleRepository.
ui::GridStyleRepository mainStyleRepository();

} // namespace kestu::session
